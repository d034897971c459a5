// The files of a doll: read whole, and found beside the configuration file whatever the case
// of their names, as on the systems the dolls come from. A doll's files stay in its folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kiss {

// Reads a regular file whole; false with the reason (to follow the file's name) when it cannot
// be read, is no regular file or is larger than `max_size`. A FIFO or a device is never opened,
// so that reading cannot block or stir one.
bool read_bytes(const std::filesystem::path& path, std::size_t max_size,
                std::vector<uint8_t>& bytes, std::string& why);

// A name with its letters A to Z in lower case, as names that differ only in case are matched.
std::string folded(std::string name);

// The folder of a doll, listed once on the first look-up and then searched by name.
class Folder {
  public:
    explicit Folder(std::filesystem::path path);

    // The file the doll calls `name`: the entry of that very name, else the one whose name
    // differs only in the case of its letters. False with the reason when there is none, the
    // name is none a doll may use, or the entry is a link leading out of the folder.
    bool find(const std::string& name, std::filesystem::path& found, std::string& why);

  private:
    void list();

    std::filesystem::path path_;
    bool listed_ = false;
    bool readable_ = false;
    std::filesystem::path real_path_;                      // with every link resolved
    std::unordered_set<std::string> names_;                // every entry's name
    std::unordered_map<std::string, std::string> folded_;  // a folded name: an entry's name
};

}  // namespace kiss
