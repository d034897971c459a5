/*
 * Finds a front end by its name in a fixed table and builds it with the maker beside that name;
 * the one that shows nothing is defined here.
 */
#include <thread>

#include "machine/front_ends/front_end.h"
#include "machine/front_ends/front_end_sdl.h"

namespace machine {
namespace {

class NoneFrontEnd final : public FrontEnd {
  public:
    bool has_pointer() const override { return false; }
    PointerSample pointer() override { return {}; }
    void pump(KeyBuffer&) override {}
    bool shows_screen() const override { return false; }
    void present(const Frame&) override {}
    void show_cursor(bool) override {}
    // With no host events to wake for, it sleeps the whole time; a deadline already past returns
    // at once.
    void wait(std::chrono::steady_clock::time_point deadline) override {
        std::this_thread::sleep_until(deadline);
    }
};

constexpr FrontEndEntry front_end_table[] = {
    {"none", make_none},
    {"sdl", make_sdl},
};

}  // namespace

std::unique_ptr<FrontEnd> make_none(const FrontEndOptions&, std::string&) {
    return std::make_unique<NoneFrontEnd>();
}

std::span<const FrontEndEntry> front_ends() {
    return front_end_table;
}

std::unique_ptr<FrontEnd> make_front_end(const std::string& name, const FrontEndOptions& options,
                                         std::string& error) {
    for (const FrontEndEntry& entry : front_ends()) {
        if (name != entry.name) continue;
        // The maker's reason is kept apart so that `error` is written only on failure, with the
        // name before it: "display sdl cannot start: ...".
        std::string why;
        std::unique_ptr<FrontEnd> front_end = entry.make(options, why);
        if (!front_end)
            error = "display " + name + " cannot start" + (why.empty() ? "" : ": " + why);
        return front_end;
    }
    error = "unknown display " + name;
    return nullptr;
}

}  // namespace machine
