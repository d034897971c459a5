// Command decoding: the grid cell under the pointer, the buttons and level bars, and the key
// that decide on the command of a turn of the main loop.
#pragma once

#include <cstdint>

#include "kolva/main_buttons.h"
#include "kolva/main_loop.h"
#include "kolva/settings/settings.h"
#include "pc98/display.h"
#include "zet/event.h"

namespace kolva {

struct App;

constexpr int16_t left_detail = 1;  // the button word of a pointer event
constexpr int16_t right_detail = 2;

// The control codes of Ctrl+Z, Ctrl+Y and Ctrl+S.
constexpr int key_undo = 'Z' & 0x1f;
constexpr int key_redo = 'Y' & 0x1f;
constexpr int key_save = 'S' & 0x1f;
constexpr int key_next_file = '\t';  // with Shift, the previous file

// The cell under the pointer becomes the current cell.
void track_pointer(App& app, LoopState& loop, zet::ZetEvent& ev);
// The command of a pointer event on the buttons or the level bars.
void decide_pointer_command(App& app, LoopState& loop, const zet::ZetEvent& ev);
// The command of one waiting key.
void read_key(App& app, LoopState& loop);

// Is the pointer in the rectangle at main_pos + (dx, dy)? Its right and bottom edges are outside.
bool in_main_rect(ScreenPos main_pos, const pc98::PointerState& pointer, int16_t dx, int16_t width,
                  int16_t dy, int16_t height);
// Is the display's pointer on the button of icon `id` at main_pos + (x, y), its edge included?
bool button_hit(const pc98::Display& display, ScreenPos main_pos, int16_t x, int16_t y, int16_t id);
// The first button of the table under the display's pointer, or -1.
int16_t button_at_pointer(const pc98::Display& display, ScreenPos main_pos,
                          const ButtonTable& table);
// The command a press on a button gives, 0 for none.
int16_t button_command(int16_t id, bool right_button);
// Whether a Shift key is held, by the keyboard BIOS.
bool shift_held(machine::Machine& machine);
// The commands that step levels: the red, green and blue buttons and the level bars.
bool is_level_command(int16_t command);

}  // namespace kolva
