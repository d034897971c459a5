// Saved screen areas of windows: the screen under a window, kept in a block of far memory, or in
// the backing file when no memory can be had.
//
// Layout, in memory and in the file alike: four little-endian 16-bit words (byte column
// x >> 3, first row y, byte columns B = (width >> 3) + 2, rows h), then the rows top to bottom
// as the screen of the save holds them (saved_area.h).
#pragma once

#include <cstdint>

#include "machine/host/machine.h"
#include "zet/saved_area.h"

namespace zet {

constexpr const char* backing_file_name = "kolvatemp.tmp";

// A window's saved area. An area that went to the backing file keeps its offset there, so the
// window layer can put it back and save it again like one in memory: a window has a backing
// store when it has a block or a file offset.
struct BackingStore {
    machine::FarPtr block{};   // null: no block
    int32_t file_offset = -1;  // 0 or more: the area lies in the backing file at this offset
    uint32_t room = 0;         // the bytes of rows its block or its place in the file holds
    machine::ScreenMode screen = machine::ScreenMode::colours16;  // of the last save

    bool in_memory() const { return !block.is_null(); }
    bool in_file() const { return file_offset >= 0; }
    bool present() const { return in_memory() || in_file(); }
};

// The backing file holds one area for each window that could not have a block; the first
// such area rewrites the file from its start.
struct BackingFile {
    int32_t end = 0;    // where the next new area goes
    int16_t areas = 0;  // windows whose area lies in the file
};

// Everything the copies need: the machine, the error reporter's program name, the file's state,
// and the screen that the display draws on.
struct BackingContext {
    machine::Machine& machine;
    const char* program_name;
    BackingFile& file;
    machine::ScreenMode screen = machine::ScreenMode::colours16;
};

// Copies the area (x, y, width, height) of the screen into the store, allocating its block at
// the first save. The GRCG is off and the cursor hidden. 0, or -1 after a message.
int save_area(const BackingContext& context, BackingStore* store, int16_t x, int16_t y,
              int16_t width, int16_t height);
// Puts a saved area back where it was saved. 0, or -1 after a message.
int restore_area(const BackingContext& context, const BackingStore* store);
// Frees the block, or gives up the area's place in the file.
void release_area(const BackingContext& context, BackingStore* store);
// Deletes the backing file; a missing file is no error.
void remove_backing_file(machine::Machine& machine);

}  // namespace zet
