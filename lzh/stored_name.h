// An entry's name as its header stores it. The library that reads the archives tidies names on
// its way ("../x" becomes "x", a leading "/" stays), and an archive whose names would climb out
// is refused rather than tidied, so the check reads the stored name itself.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lzh {

// The folder and file parts a header of level 0 to 3 stores, joined, with every separator
// ('\\' and 0xff of the old systems) as '/'; none when the header is not whole.
std::optional<std::string> stored_name(std::span<const uint8_t> header);

}  // namespace lzh
