// Keeps the writes of a fuzz target inside the folders it names. The targets that run whole
// programs hand them fuzzed paths (a colour file, a typed directory, a snapshot), and those
// programs create, replace and remove files wherever such a path points. The kernel's Landlock
// rules refuse every write outside the named folders; reading stays open everywhere.
#pragma once

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if __has_include(<linux/landlock.h>)
#include <linux/landlock.h>
#endif

namespace fuzz {

// Confines this process and its children: from now on they write only beneath `folders` and to
// /dev/null. False when the kernel cannot confine it (nothing has changed then).
inline bool confine_writes(const std::vector<std::string>& folders) {
#if defined(LANDLOCK_CREATE_RULESET_VERSION) && defined(SYS_landlock_create_ruleset)
    const long abi =
        ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) return false;
    uint64_t file_rights = LANDLOCK_ACCESS_FS_WRITE_FILE;
#ifdef LANDLOCK_ACCESS_FS_TRUNCATE
    if (abi >= 3) file_rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
#endif
    uint64_t folder_rights = file_rights | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                             LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                             LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                             LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                             LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
#ifdef LANDLOCK_ACCESS_FS_REFER
    if (abi >= 2) folder_rights |= LANDLOCK_ACCESS_FS_REFER;
#endif
    landlock_ruleset_attr ruleset{};
    ruleset.handled_access_fs = folder_rights;
    const int ruleset_fd = int(::syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
    if (ruleset_fd < 0) return false;
    auto allow = [&](const std::string& path, uint64_t rights) {
        struct stat st;
        if (rights == folder_rights && (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
            return true;  // nothing can be written beneath it
        landlock_path_beneath_attr rule{};
        rule.allowed_access = rights;
        rule.parent_fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
        if (rule.parent_fd < 0) return false;
        const bool added =
            ::syscall(SYS_landlock_add_rule, ruleset_fd, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
        ::close(rule.parent_fd);
        return added;
    };
    bool ready = allow("/dev/null", file_rights);
    for (const std::string& folder : folders) ready = ready && allow(folder, folder_rights);
    ready = ready && ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
            ::syscall(SYS_landlock_restrict_self, ruleset_fd, 0) == 0;
    ::close(ruleset_fd);
    return ready;
#else
    (void)folders;
    return false;
#endif
}

// The folders libFuzzer writes to, from its command line: the corpus folders and the artifact
// prefix (the working directory when none is given).
inline std::vector<std::string> fuzzer_folders(int argc, char** argv) {
    std::vector<std::string> folders;
    bool prefix_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-artifact_prefix=", 0) == 0 || arg.rfind("-exact_artifact_path=", 0) == 0) {
            std::string path = arg.substr(arg.find('=') + 1);
            const std::size_t slash = path.rfind('/');
            folders.push_back(slash == std::string::npos ? "." : path.substr(0, slash + 1));
            prefix_given = true;
        } else if (!arg.empty() && arg[0] != '-') {
            folders.push_back(arg);
        }
    }
    if (!prefix_given) folders.push_back(".");
    return folders;
}

// Confines the process once, to `folders`; whether it is confined. The targets that run whole
// programs call it from LLVMFuzzerInitialize with libFuzzer's folders and their scratch folder,
// and again at each input, for a replay, which writes nothing else.
inline bool sandboxed(const std::vector<std::string>& folders) {
    static const bool confined = [&] {
        const bool done = confine_writes(folders);
        if (!done)
            std::fputs("writes cannot be confined on this system: no program is run\n", stderr);
        return done;
    }();
    return confined;
}

}  // namespace fuzz
