// The about window: the program's name and revision and the free memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kolva/files/labels.h"
#include "kolva/settings/settings.h"
#include "machine/host/machine.h"
#include "zet/event.h"
#include "zet/zet.h"

namespace kolva {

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
// Opens the window at `pos` with a copy of the title; -1 when it cannot open.
int about_open(AboutWindow& about, zet::Zet& zet, ScreenPos pos);
void about_close(AboutWindow& about, zet::Zet& zet);
// 1 for a press of either button: the main loop then closes the window.
int about_press(const zet::ZetEvent& event);
// Draws the title and the machine's free memory through the main window's contexts.
void draw_about(const AboutWindow& about, const LabelContext& labels, machine::Machine& machine);
// The free memory of the near heap and of far memory, as the window shows it now.
void format_memory_line(machine::Machine& machine, char* out, std::size_t size);

}  // namespace kolva
