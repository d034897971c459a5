/*
 * Walks the cel lines in order and gives each one a result, a pointer into the cels owned by
 * `distinct` or a reason, so the pointers hold only while those cels live.
 */
#include "kiss/doll_cels.h"

#include <unordered_map>

namespace kiss {

DollCels load_cels(const Config& config, Folder& folder, std::size_t max_pixels) {
    DollCels cels;
    // The cel or the reason it failed, by the file found; lines naming one file share it.
    std::unordered_map<std::string, LoadedCel> by_file;
    std::size_t pixels = 0;
    cels.by_line.reserve(config.cels.size());
    for (const CelLine& line : config.cels) {
        std::filesystem::path found;
        std::string why;
        LoadedCel loaded;
        if (!folder.find(line.file, found, why)) {
            loaded.why = why;
        } else if (const auto known = by_file.find(found.string()); known != by_file.end()) {
            loaded = known->second;
        } else {
            auto cel = std::make_unique<Cel>();
            if (read_cel_file(found, *cel, loaded.why)) {
                // `pixels` never passes `max_pixels`, so the subtraction cannot wrap, whereas
                // adding first could overflow. A cel that exactly fills the rest is kept.
                if (cel->pixels.size() > max_pixels - pixels) {
                    loaded.why = "would take the doll's cels past " + std::to_string(max_pixels) +
                                 " pixels together";
                } else {
                    pixels += cel->pixels.size();
                    loaded.cel = cel.get();
                    cels.distinct.push_back(std::move(cel));
                }
            }
            by_file.emplace(found.string(), loaded);
        }
        // Added after the result went into `by_file`, which holds the bare reason; lines sharing a
        // failed file then each get one prefix.
        if (!loaded.cel) loaded.why = quoted(beside(config, line.file)) + " " + loaded.why;
        cels.by_line.push_back(std::move(loaded));
    }
    return cels;
}

}  // namespace kiss
