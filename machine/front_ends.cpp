/*
 * Keeps the table of front ends by name and starts the one asked for. The table is filtered once
 * down to the makers linked into the program, and both the listing and the lookup by name use that
 * filtered list, so a null maker is never called.
 */
#include <thread>
#include <vector>

#include "machine/front_end.h"

namespace machine {

// The sdl front end joins only the programs that can open a window (the machine_sdl objects),
// so that the others start without loading SDL and the libraries behind it.
[[gnu::weak]] std::unique_ptr<FrontEnd> make_sdl(const Config& config, std::string& error);

namespace {

class NoneFrontEnd final : public FrontEnd {
  public:
    bool has_pointer() const override { return false; }
    PointerSample pointer() override { return {}; }
    void pump(KeyBuffer&) override {}
    void present(const Machine&) override {}
    void wait(std::chrono::steady_clock::time_point deadline) override {
        // No host input can cut this sleep short, so it lasts until the deadline; one already past
        // returns at once.
        std::this_thread::sleep_until(deadline);
    }
};

const FrontEndEntry front_end_table[] = {
    {"none", make_none},
    {"sdl", make_sdl},
};

}  // namespace

std::unique_ptr<FrontEnd> make_none(const Config&, std::string&) {
    return std::make_unique<NoneFrontEnd>();
}

std::span<const FrontEndEntry> front_ends() {
    // A weak make_sdl that is not linked has a null address, so its entry is dropped here. The
    // vector is static and never changed afterwards, which keeps the returned span valid.
    static const std::vector<FrontEndEntry> linked = [] {
        std::vector<FrontEndEntry> entries;
        for (const FrontEndEntry& entry : front_end_table)
            if (entry.make) entries.push_back(entry);
        return entries;
    }();
    return linked;
}

std::unique_ptr<FrontEnd> make_front_end(const std::string& name, const Config& config,
                                         std::string& error) {
    for (const FrontEndEntry& entry : front_ends()) {
        if (name != entry.name) continue;
        std::string why;
        std::unique_ptr<FrontEnd> front_end = entry.make(config, why);
        // The maker's reason is appended when it gives one, as in "display sdl cannot start: no
        // display to open a window on".
        if (!front_end)
            error = "display " + name + " cannot start" + (why.empty() ? "" : ": " + why);
        return front_end;
    }
    error = "unknown display " + name;
    return nullptr;
}

}  // namespace machine
