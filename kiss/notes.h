// The warnings about a doll. Only the first few are kept, so that a damaged doll of many
// lines can neither flood the terminal nor fill the memory; the rest are counted.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kiss {

class Notes {
  public:
    static constexpr std::size_t kept_at_most = 20;

    void add(std::string note);
    const std::vector<std::string>& kept() const { return kept_; }
    std::size_t dropped() const { return dropped_; }
    // The kept warnings and, when some were dropped, one line that counts them.
    std::vector<std::string> lines() const;

  private:
    std::vector<std::string> kept_;
    std::size_t dropped_ = 0;
};

}  // namespace kiss
