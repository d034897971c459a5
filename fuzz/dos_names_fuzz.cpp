// Host folders of any entry names, listed and opened through the machine's DOS file services:
// every entry is listed once, every short name fits a DOS name field and repeats no other name,
// and every listed name opens the entry it stands for, also inside a folder listed by its
// short name. The input is the entry names, separated by "/" (the one byte no host name
// holds); a name that begins with byte 1 is a folder, holding a file "x".
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "machine/dos/dos_files.h"
#include "machine/host/machine.h"

namespace {

namespace fs = std::filesystem;

std::string upper(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void check(bool holds) {
    if (!holds) std::abort();
}

// The DOS spelling of a host path: a drive and backslashes.
std::string dos_path(const fs::path& host) {
    std::string path = "A:" + host.string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::map<std::string, machine::FindRecord> list(machine::DosFiles& files, const std::string& dir) {
    std::map<std::string, machine::FindRecord> found;
    machine::FindRecord record{};
    const std::string pattern = dir + "\\*.*";
    for (bool ok = files.findfirst(pattern.c_str(), 0x37, &record); ok;
         ok = files.findnext(&record)) {
        check(found.emplace(record.name, record).second);  // no DOS name twice
    }
    return found;
}

std::string contents(machine::DosFiles& files, const std::string& name) {
    std::FILE* file = files.fopen(name.c_str(), "rb");
    if (!file) return "<none>";
    std::string bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes += char(c);
    std::fclose(file);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const fs::path dir = fuzz::scratch_dir() / "names";
    std::error_code error;
    fs::remove_all(dir, error);
    fs::create_directories(dir);

    std::set<std::string> hosts;
    std::set<std::string> folders;
    std::string name;
    for (std::size_t i = 0; i <= size && hosts.size() < 64; ++i) {
        if (i < size && data[i] != '/') {
            if (data[i] != 0) name += char(data[i]);
            continue;
        }
        const bool folder = !name.empty() && name[0] == '\x01';
        if (folder) name.erase(0, 1);
        if (!name.empty() && name != "." && name != ".." && name.size() <= 255 &&
            !hosts.count(name)) {
            if (folder && fs::create_directory(dir / name, error)) {
                std::ofstream(dir / name / "x") << "in " << name;
                folders.insert(name);
                hosts.insert(name);
            } else if (!folder && std::ofstream(dir / name) << name) {
                hosts.insert(name);
            }
        }
        name.clear();
    }

    // Host names equal but for case: a DOS name finds the first of them.
    std::map<std::string, int> spellings;
    for (const std::string& h : hosts) ++spellings[upper(h)];

    machine::DosFiles files;
    const std::string dos_dir = dos_path(dir);
    auto found = list(files, dos_dir);
    check(found.size() == hosts.size() + 2);
    check(found.count(".") && found.count(".."));
    std::set<std::string> upper_aliases;
    for (const auto& [dos, record] : found) {
        if (dos == "." || dos == "..") continue;
        const bool alias = !hosts.count(dos);
        if (alias) {
            check(dos.size() <= 12 && dos.find('\\') == std::string::npos);
            check(!spellings.count(upper(dos)));  // an alias repeats no host name
            check(upper_aliases.insert(upper(dos)).second);
        }
        const std::string path = dos_dir + "\\" + dos;
        const std::string host = files.host_path(path.c_str());
        const std::string host_name = fs::path(host).filename().string();
        check(hosts.count(host_name));
        if (spellings[upper(host_name)] > 1) continue;
        if (alias) check(host_name != dos);
        machine::DosStat st{};
        check(files.stat(path.c_str(), &st) == 0);
        if (folders.count(host_name)) {
            check(record.attrib & 0x10);
            check(contents(files, path + "\\x") == "in " + host_name);
        } else {
            check(contents(files, path) == host_name);
        }
    }
    return 0;
}
