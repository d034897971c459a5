// The bank as the screen and the colour file need it: the depth of its colours, the file's place
// in the hardware palette, and whether one palette of the file fills the rows.
#pragma once

#include <cstdint>

#include "kolva/bank/palette_store.h"

namespace kolva {

struct App;

// Sets the bank up for the screen the machine shows and the colour file: 8 bits a level for a
// 24-bit file on the 256-colour screen, 4 otherwise; a file of more than 16 colours a palette on
// the 256-colour screen is wide (rows 1..16 hold one palette). The place is the one the
// machine's record gives the file under a doll, else entries 0..15 (a wide file's all its own).
void set_up_bank(App& app);

// The file's place on the screen the bank shows on: from the record under a doll, else entries
// 0..15 (a wide file's all its own on the 256-colour screen). Keeps the bank's layout.
HardwarePlace place_on_screen(const App& app);

// The palette a wide file shows under the doll's set: the set's, or the first when the file
// holds fewer; 0 without a doll.
int16_t shown_palette(const App& app);

}  // namespace kolva
