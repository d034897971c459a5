// The about window: the program's name and revision and the free memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zet/event.h"

namespace kolva {

struct App;

constexpr uint16_t about_event_mask = zet::ButtonPressMask | zet::ExposureMask;
constexpr const char* about_title_format = "* %s %s *";
constexpr const char* about_revision = "$Revision: 1.18 $";

struct AboutWindow {
    zet::ZetWindow about_window = 0;
    char about_title[64] = {};  // filled once when the main loop starts
    char about_text[64] = {};   // the window's copy, taken when it opens
};

// Fills `about_title` from the program name and the revision.
void compose_about_title(AboutWindow& about, const char* program);
int about_open(App& app);
void about_close(App& app);
// 1 for a press of either button: the main loop then closes the window.
int about_press(const zet::ZetEvent& event);
void draw_about(App& app);
// The free memory of the near heap and of far memory, as the window shows it now.
void format_memory_line(App& app, char* out, std::size_t size);

}  // namespace kolva
