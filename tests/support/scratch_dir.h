// A fresh folder for one test, removed afterwards; the test may also run inside it. The folder
// lies in /tmp under a short name, so that paths in it fit the programs' 80-character buffers.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace test_support {

class ScratchDir {
  public:
    explicit ScratchDir(const std::string& tag = "test") {
        std::string pattern = "/tmp/" + tag + ".XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no scratch folder in /tmp");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!previous_cwd_.empty()) std::filesystem::current_path(previous_cwd_, ignored);
        // A test may have taken the folder's write permission away.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& root() const { return path_; }
    std::string path(const std::string& relative = "") const {
        return relative.empty() ? path_.string() : (path_ / relative).string();
    }
    // Writes the file, and the folders it lies in; returns its path.
    std::string write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Makes the folder the current one until the ScratchDir ends.
    void enter() {
        previous_cwd_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_cwd_;
};

}  // namespace test_support
