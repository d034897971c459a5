/*
 * Saves the screen rectangle under a window and puts it back, using far memory first and one
 * shared file when no block is given. Both places hold the same record, a header and then rows, so
 * a restore takes its geometry from the record and not from its caller. save_area finds or renews
 * the place, restore_area reads it, and release_area empties the store. The BackingFile state is
 * shared by the stores in the file, so its count and end must change together with them.
 */
#include "zet/backing_store.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pc98/put_error.h"

namespace zet {
namespace {

constexpr int header_bytes = 8;
constexpr int block_slack = 16;  // the block is 16 bytes longer than the rows

// Splitting by shifts keeps the layout independent of the host's byte order: 400 rows (0x0190) are
// stored as 90 01, which decode joins to 400 again.
void encode(const AreaHeader& h, uint8_t* out) {
    const int16_t words[4] = {h.column, h.row, h.bytes_per_row, h.rows};
    for (int i = 0; i < 4; ++i) {
        uint16_t w = uint16_t(words[i]);
        out[2 * i] = uint8_t(w & 0xff);
        out[2 * i + 1] = uint8_t(w >> 8);
    }
}

AreaHeader decode(const uint8_t* in) {
    auto word = [in](int i) { return int16_t(uint16_t(in[2 * i] | (in[2 * i + 1] << 8))); };
    return AreaHeader{word(0), word(1), word(2), word(3)};
}

int report(const BackingContext& c, const char* format) {
    return pc98::put_error(c.program_name, format, backing_file_name);
}

int save_to_block(const BackingContext& c, machine::FarPtr block, const AreaHeader& h) {
    const AreaRows rows = area_rows(c.screen, h);
    // Header and rows are requested as one span, so nothing is written unless all of it can be
    // reached.
    uint8_t* bytes = c.machine.far_bytes(block, header_bytes + rows.bytes());
    if (!bytes) return -1;
    encode(h, bytes);
    copy_area_out(c.machine, c.screen, h, 0, rows.rows, bytes + header_bytes);
    return 0;
}

// A new area starts a fresh file when the file holds no other area, else goes at its end; an
// area saved again overwrites its own place.
int save_to_file(const BackingContext& c, BackingStore* store, const AreaHeader& h) {
    bool is_new = !store->in_file();
    bool fresh_file = is_new && c.file.areas == 0;
    int32_t offset = is_new ? (fresh_file ? 0 : c.file.end) : store->file_offset;
    // "wb" empties the file, which is allowed only while no area lies in it; "r+b" keeps the areas
    // of other windows.
    std::FILE* f = c.machine.fopen(backing_file_name, fresh_file ? "wb" : "r+b");
    if (!f) return report(c, "``%s'' open error!");
    if (std::fseek(f, offset, SEEK_SET) != 0) {
        std::fclose(f);
        return report(c, "``%s'' write error!");
    }
    std::array<uint8_t, header_bytes> header{};
    encode(h, header.data());
    if (std::fwrite(header.data(), 2, 4, f) < 4) {
        std::fclose(f);
        return report(c, "``%s'' write error!");
    }
    // The place is claimed before the rows are written. If a row then fails, the store still
    // counts as in the file, so a later save can reuse the place and release_area can give it up.
    // With room 1000 at offset 0, the next new area starts at 1008.
    if (is_new) {
        store->file_offset = offset;
        store->room = area_room(c.screen, h);
        c.file.end = offset + header_bytes + int32_t(store->room);
        ++c.file.areas;
    }
    // The row buffer is as long as the row: a frame as wide as the screen has B = 82.
    const AreaRows rows = area_rows(c.screen, h);
    std::vector<uint8_t> row(rows.row_bytes);
    for (uint32_t r = 0; r < rows.rows; ++r) {
        copy_area_out(c.machine, c.screen, h, r, 1, row.data());
        if (std::fwrite(row.data(), 1, row.size(), f) < row.size()) {
            std::fclose(f);
            return report(c, "``%s'' write error!");
        }
    }
    // Buffered rows may reach the disk only at the close, so a failure here also means that the
    // save failed.
    if (std::fclose(f) != 0) return report(c, "``%s'' close error!");
    return 0;
}

int restore_from_file(const BackingContext& c, int32_t offset) {
    std::FILE* f = c.machine.fopen(backing_file_name, "rb");
    if (!f) return report(c, "``%s'' open error!");
    std::array<uint8_t, header_bytes> header{};
    if (std::fseek(f, offset, SEEK_SET) != 0 || std::fread(header.data(), 2, 4, f) < 4) {
        std::fclose(f);
        return report(c, "``%s'' read error!");
    }
    const AreaHeader h = decode(header.data());
    const AreaRows rows = area_rows(c.screen, h);
    std::vector<uint8_t> row(rows.row_bytes);
    for (uint32_t r = 0; r < rows.rows; ++r) {
        // Each row is drawn before the next is read, so a file that ends early leaves the rows
        // above the break restored.
        if (std::fread(row.data(), 1, row.size(), f) < row.size()) {
            std::fclose(f);
            return report(c, "``%s'' read error!");
        }
        copy_area_in(c.machine, c.screen, h, r, 1, row.data());
    }
    std::fclose(f);
    return 0;
}

}  // namespace

int save_area(const BackingContext& c, BackingStore* store, int16_t x, int16_t y, int16_t width,
              int16_t height) {
    // The two extra columns cover the partly used bytes at the edges: x = 7 and width = 15 reach
    // pixel 21, and 1 + 2 columns from column 0 cover pixels 0 to 23.
    AreaHeader h{int16_t(x >> 3), y, int16_t((width >> 3) + 2), height};
    const uint32_t room = area_room(c.screen, h);
    // An area larger than its place, as after the other screen came, takes a new one.
    if (store->present() && store->room < room) release_area(c, store);
    // This also holds right after the release above, which cleared the store. A null block leaves
    // in_memory() false and sends the save to the file; an area already there with enough room
    // stays there.
    if (!store->present()) {
        store->block = c.machine.farmalloc(header_bytes + room + block_slack);
        if (store->in_memory()) store->room = room;
    }
    store->screen = c.screen;
    if (store->in_memory()) return save_to_block(c, store->block, h);
    return save_to_file(c, store, h);
}

// An area saved from the other screen means nothing on this one and is not put back.
int restore_area(const BackingContext& c, const BackingStore* store) {
    if (store->present() && store->screen != c.screen) return 0;
    if (!store->in_memory()) return restore_from_file(c, store->in_file() ? store->file_offset : 0);
    // The row size is known only once the header is decoded, so the block is requested twice:
    // first the header alone, then header and rows.
    const uint8_t* bytes = c.machine.far_bytes(store->block, header_bytes);
    if (!bytes) return -1;
    const AreaHeader h = decode(bytes);
    const AreaRows rows = area_rows(c.screen, h);
    bytes = c.machine.far_bytes(store->block, header_bytes + rows.bytes());
    if (!bytes) return -1;
    copy_area_in(c.machine, c.screen, h, 0, rows.rows, bytes + header_bytes);
    return 0;
}

void release_area(const BackingContext& c, BackingStore* store) {
    if (store->in_memory()) c.machine.farfree(store->block);
    // Places are not reused one by one: end returns to 0 only when the last area leaves, and until
    // then new areas go behind the old ones.
    if (store->in_file() && --c.file.areas == 0) c.file.end = 0;
    *store = BackingStore{};
}

void remove_backing_file(machine::Machine& machine) {
    machine.remove(backing_file_name);
}

}  // namespace zet
