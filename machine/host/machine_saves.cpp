// Saves through the host: where a DOS name leads, and the whole-file replacement of it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "machine/dos/dos_files.h"
#include "machine/host/machine.h"
#include "machine/host/read_file.h"

namespace machine {

Machine::SaveTarget Machine::save_target(const char* name, std::string& why) {
    const std::string host = files_->host_path(name);
    if (host.empty()) return SaveTarget::unnamed;
    const std::string target = link_target(host);
    struct stat status {};
    // Links that never end in a file are no file to make: the last link would be replaced.
    if (::stat(target.c_str(), &status) != 0) {
        if (errno != ELOOP) return SaveTarget::missing;
        why = std::strerror(ELOOP);
        return SaveTarget::refused;
    }
    // What could not be opened for writing in place is not replaced either.
    if (const std::string kind = special_file_kind(target); !kind.empty()) {
        why = "it is " + kind;
        return SaveTarget::refused;
    }
    if (S_ISDIR(status.st_mode)) {
        why = std::strerror(EISDIR);
        return SaveTarget::refused;
    }
    if (!S_ISREG(status.st_mode) || ::access(target.c_str(), W_OK) != 0) {
        why = S_ISREG(status.st_mode) ? std::strerror(errno) : "it is no regular file";
        return SaveTarget::refused;
    }
    return SaveTarget::replaceable;
}

Replaced Machine::replace(const char* name, const std::string& temp_name,
                          const std::function<bool(std::FILE*)>& write, std::string& error,
                          const ReplaceOptions& options) {
    const std::string host = files_->host_path(name);
    if (host.empty()) {
        error = "No such file or directory";
        return Replaced::not_created;
    }
    return replace_file(host, temp_name, write, error, options);
}

bool Machine::folder_takes_files(const char* name) {
    const std::string folder = std::filesystem::path(files_->host_path(name)).parent_path();
    struct stat status {};
    return !folder.empty() && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace machine
