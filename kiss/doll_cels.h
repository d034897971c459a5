// The cels of a doll read from its folder. Each file is read and decoded once however many
// lines name it, and the decoded pixels of all cels together are bounded, so that the memory a
// doll takes follows its distinct cels, whatever its configuration says.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "kiss/cel.h"
#include "kiss/config.h"
#include "kiss/files.h"

namespace kiss {

constexpr std::size_t max_doll_pixels = 64'000'000;

struct LoadedCel {
    const Cel* cel = nullptr;  // null when the cel could not be loaded
    std::string why;           // then why, naming the cel as the configuration writes it
};

struct DollCels {
    std::vector<std::unique_ptr<Cel>> distinct;
    std::vector<LoadedCel> by_line;  // one for each cel line of the configuration
};

// Loads the cel of every line; a cel that would take the pixels past `max_pixels` is left out.
DollCels load_cels(const Config& config, Folder& folder, std::size_t max_pixels = max_doll_pixels);

}  // namespace kiss
