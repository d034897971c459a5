#include "kolva/bank/palette_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <utility>

#include "kcf/header.h"
#include "kcf/shape.h"
#include "machine/chips/screen.h"
#include "machine/host/in_place_backup.h"
#include "machine/host/png_library.h"
#include "machine/host/read_file.h"
#include "mag/header.h"

namespace kolva {

namespace {

// Every byte of `file` from its first; nullopt when a read failed.
std::optional<std::vector<uint8_t>> whole_file(std::FILE* file) {
    std::vector<uint8_t> bytes;
    std::array<uint8_t, 4096> chunk;
    std::rewind(file);
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;)
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + long(n));
    if (std::ferror(file)) return std::nullopt;
    return bytes;
}

// Every palette of a wide colour file into the store, and the one it shows into rows 1..16.
int load_wide_rows(const PaletteIo& io, std::FILE* file, WorkBuffer& work, kcf::Layout layout) {
    PaletteStore& store = io.store;
    const int16_t rows = store.rows_per_palette();
    const int palettes = kcf_read_wide_palettes(store.wide, rows, file, work, layout, store.bits,
                                                wide_palette_limit);
    const int16_t held = int16_t(store.wide.size() / std::size_t(rows));
    if (store.palette_shown >= held) store.palette_shown = 0;
    for (int16_t r = 1; r < bank_rows; ++r) store.bank[std::size_t(r)].fill(empty_cell);
    if (held > 0)
        std::copy_n(store.wide.begin() + long(store.palette_shown) * rows, rows,
                    store.bank.begin() + 1);
    return palettes;
}

// Colours `colours` of a palette 16 to a row into rows 1.., at the bank's depth, as far as the
// grid shows rows; the bank's other cells stay.
void put_whole_palette(PaletteStore& store, const std::vector<PaletteSet>& rows, int colours) {
    const int shown = std::min<int>(store.row_count, bank_rows) - 1;
    for (int c = 0; c < colours && c / palette_entries < std::min<int>(shown, int(rows.size()));
         ++c) {
        const BankCell& cell =
            rows[std::size_t(c / palette_entries)][std::size_t(c % palette_entries)];
        if (cell)
            store.bank[std::size_t(1 + c / palette_entries)][std::size_t(c % palette_entries)] =
                cell.at_bits(store.bits);
    }
}

// "Load 1set" of a KCF of more than 16 colours: one palette whole into rows 1.., the one a
// wide bank shows (the source's first where it has fewer), else the first.
int load_whole_kcf_palette(const PaletteIo& io, std::FILE* file, WorkBuffer& work, int colours) {
    PaletteStore& store = io.store;
    const int16_t rows_per_palette =
        int16_t((std::min(colours, 256) + palette_entries - 1) / palette_entries);
    const int wanted = store.place.wide ? store.palette_shown : 0;
    std::vector<PaletteSet> rows;
    const int palettes = kcf_read_wide_palettes(rows, rows_per_palette, file, work,
                                                kcf::Layout::kissgs, 8, wanted + 1);
    if (palettes <= 0) return 0;
    const int held = int(rows.size()) / rows_per_palette;
    const int k = wanted < held ? wanted : 0;
    put_whole_palette(store,
                      std::vector<PaletteSet>(rows.begin() + long(k) * rows_per_palette,
                                              rows.begin() + long(k + 1) * rows_per_palette),
                      colours);
    return 1;
}

// "Load 1set" of a 256-colour MAG picture: its 256 colours into rows 1..; 0 for another picture
// or one cut before its palette ends.
int load_whole_mag_palette(const PaletteIo& io, std::FILE* file) {
    const std::optional<std::vector<uint8_t>> bytes = whole_file(file);
    if (!bytes) return 0;
    mag::Header header;
    std::string error;
    machine::Palette256 palette;
    if (!mag::find_header(*bytes, header, error) || !(header.screen_mode & mag::mode_256_colours) ||
        !mag::palette256_after(*bytes, header, palette))
        return 0;
    std::vector<PaletteSet> rows(file_sets);
    for (std::size_t c = 0; c < palette.size(); ++c)
        rows[c / palette_entries][c % palette_entries] = BankCell(palette[c]);
    put_whole_palette(io.store, rows, int(palette.size()));
    return 1;
}

// The palette of the PNG of `file` into `image`; why it gives none, when it does not.
std::optional<std::string> png_refusal(std::FILE* file, Pc98PngImage& image) {
    std::array<uint8_t, sizeof machine::png_signature> signature;
    std::rewind(file);
    if (std::fread(signature.data(), 1, signature.size(), file) != signature.size())
        return "it is cut short";
    std::string why;
    const Pc98PngReader read = machine::png_reader(why);
    if (!read) return why;
    // Room for the largest picture a palette is taken from, the 640 x 400 screen, 3 bytes a
    // pixel as an RGB picture takes before it shows that it has no palette.
    std::vector<uint8_t> pixels(std::size_t(machine::screen_width) * machine::screen_height * 3);
    image.max_width = machine::screen_width;
    image.max_height = machine::screen_height;
    image.pixels = pixels.data();
    const int status = read(file, &image);
    image.pixels = nullptr;
    switch (status) {
        case pc98_png_read_done:
            break;
        case pc98_png_too_large:
            return "it is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                   " pixels; a palette is taken from at most " +
                   std::to_string(machine::screen_width) + " x " +
                   std::to_string(machine::screen_height);
        case pc98_png_odd_layout:
            return "it has a pixel layout that cannot be read";
        case pc98_png_no_memory:
            return "out of memory";
        default:
            return "it is a damaged PNG picture (" + std::string(image.reason) + ")";
    }
    if (!image.indexed || image.colours <= 0) return "it is a PNG picture without a palette";
    return std::nullopt;
}

// "Load 1set" of a PNG: a palette of more than 16 colours whole into rows 1.., one of at most 16
// into the entries of `row` it has; 0, reported with the reason, for a PNG without a palette.
int load_png_palette(const PaletteIo& io, int16_t row, std::FILE* file, const char* name) {
    Pc98PngImage image{};
    if (const std::optional<std::string> why = png_refusal(file, image)) {
        if (io.report) io.report(with_reason(std::string("``") + name + "'' read error!", *why));
        return 0;
    }
    std::vector<PaletteSet> rows(file_sets);
    for (int c = 0; c < image.colours; ++c)
        rows[std::size_t(c / palette_entries)][std::size_t(c % palette_entries)] =
            BankCell(machine::PaletteEntry256{image.palette[c][1], image.palette[c][0],
                                              image.palette[c][2]});
    if (image.colours > palette_entries) {
        put_whole_palette(io.store, rows, image.colours);
    } else if (row < bank_rows) {
        for (int k = 0; k < image.colours; ++k)
            io.store.bank[std::size_t(row)][std::size_t(k)] =
                rows[0][std::size_t(k)].at_bits(io.store.bits);
    }
    return 1;
}

// Bank rows from `row` on, as far as both the bank and `count` reach, through the file codec.
int load_kcf_rows(const PaletteIo& io, int16_t row, std::FILE* file, WorkBuffer& work,
                  kcf::Layout layout, int16_t first, int16_t count) {
    PaletteBank& bank = io.store.bank;
    const int rows = row >= 0 && row < bank_rows ? std::clamp<int>(count, 0, bank_rows - row) : 0;
    // With no rows to fill the span starts at the bank, whatever `row` is.
    return kcf_read_palettes(std::span(bank.data() + (rows ? row : 0), rows), file, work, layout,
                             first, count, io.store.bits);
}

}  // namespace

PaletteFileKind identify_palette_file(const uint8_t* bytes, std::size_t n) {
    const std::span<const uint8_t> head(bytes, n);
    // Whole palettes of the old layout, 1 to 16 of them, all within the first read.
    const kcf::FileKind kind = kcf::identify(head, file_sets);
    if (kind == kcf::FileKind::kissgs) return kcf_kissgs_file;
    if (mag::has_signature(head)) return mag_file;
    if (machine::has_png_signature(head)) return png_file;
    if (kind == kcf::FileKind::headerless) return kcf_old_file;
    return not_palette_file;
}

std::optional<kcf::KcfFormat> kcf_file_format(machine::Machine& machine, const char* name) {
    if (!machine::special_file_kind(machine.host_path(name)).empty()) return std::nullopt;
    std::FILE* file = machine.fopen(name, "rb");
    if (!file) return std::nullopt;
    WorkBuffer work;
    const std::size_t n = std::fread(work.data(), 1, work.size(), file);
    std::fclose(file);
    const PaletteFileKind kind = identify_palette_file(work.data(), n);
    if (kind != kcf_old_file && kind != kcf_kissgs_file) return std::nullopt;
    const kcf::Shape shape = kcf::describe(std::span<const uint8_t>(work.data(), n), file_sets);
    if (!shape.sound()) return std::nullopt;
    return shape.format;
}

namespace {

constexpr char mkstemp_suffix[] = "XXXXXX";

enum class Existing { none, palettes, no_palettes, unreadable };

// Tells io.report what befell the file `name`; returns the refusal of a save.
SaveResult report(const PaletteIo& io, const char* name, const char* what,
                  const std::string& reason) {
    if (io.report) io.report(with_reason(std::string("``") + name + "'' " + what, reason));
    return SaveResult::refused;
}

// What an existing file holds, for a save that is to replace it. An empty file holds nothing a
// save could lose; a MAG picture gives a palette but is no colour file.
Existing existing_file(machine::Machine& machine, const char* name, std::string& why) {
    std::FILE* file = machine.fopen(name, "rb");
    if (!file) {
        why = std::strerror(errno);
        return errno == ENOENT ? Existing::none : Existing::unreadable;
    }
    WorkBuffer work;
    std::size_t n = std::fread(work.data(), 1, work.size(), file);
    Existing found = Existing::no_palettes;
    if (n == 0) {
        found = Existing::none;
    } else if (PaletteFileKind kind = identify_palette_file(work.data(), n); kind == kcf_old_file) {
        found = Existing::palettes;
    } else if (kind == kcf_kissgs_file) {
        std::rewind(file);
        if (kcf_read_palettes({}, file, work, kcf::Layout::kissgs, 0, 0) > 0)
            found = Existing::palettes;
    }
    std::fclose(file);
    return found;
}

}  // namespace

int read_mag_palette(PaletteSet& destination, std::FILE* file) {
    machine::Palette16 palette;
    if (!mag::read_palette(file, palette)) return 0;
    destination = row_of(palette);
    return 1;
}

namespace {

// A reader's count of whole palettes: none means the file's head was refused.
LoadResult palettes_read(int palettes) {
    return palettes > 0 ? LoadResult{LoadOutcome::loaded, palettes}
                        : LoadResult{LoadOutcome::rejected};
}

// What a load of the colour file read besides its palettes.
struct ColourFileRead {
    ColourFileShape shape;
    std::optional<machine::FileContents> contents;
};

// load_palette_file; `read`, when given, takes the shape of a file that loaded and the bytes of
// any file that was there, read again from the same open file. `one_set` is "Load 1set".
LoadResult load_file(const PaletteIo& io, int16_t row, const char* name, int16_t first,
                     int16_t count, ColourFileRead* read, bool one_set = false) {
    if (!machine::special_file_kind(io.machine.host_path(name)).empty()) return {};
    std::FILE* file = io.machine.fopen(name, "rb");
    if (!file) {
        if (read && errno == ENOENT) read->contents = machine::FileContents{};
        return {};
    }
    WorkBuffer work;
    std::size_t n = std::fread(work.data(), 1, work.size(), file);
    PaletteFileKind kind = n == 0 ? not_palette_file : identify_palette_file(work.data(), n);
    std::rewind(file);
    LoadResult result{LoadOutcome::not_palettes};
    // The colour file of a wide bank gives all its palettes.
    const bool wide = read && io.store.place.wide;
    // A source of more than 16 colours gives "Load 1set" a whole palette, into rows 1.. whatever
    // the current row: row 0 is the driver's.
    std::optional<kcf::KcfFormat> format;
    if (kind == kcf_kissgs_file)
        format = kcf::describe(std::span<const uint8_t>(work.data(), n), file_sets).format;
    const int colours = format ? format->colors : 0;
    if (one_set && colours > palette_entries) {
        result = palettes_read(load_whole_kcf_palette(io, file, work, colours));
        std::fclose(file);
        return result;
    }
    if (one_set && kind == mag_file) {
        if (const int loaded = load_whole_mag_palette(io, file); loaded > 0) {
            std::fclose(file);
            return palettes_read(loaded);
        }
        std::rewind(file);
    }
    if (one_set && kind == png_file) {
        result = palettes_read(load_png_palette(io, row, file, name));
        std::fclose(file);
        return result;
    }
    switch (kind) {
        case kcf_kissgs_file:
            result = palettes_read(
                wide ? load_wide_rows(io, file, work, kcf::Layout::kissgs)
                     : load_kcf_rows(io, row, file, work, kcf::Layout::kissgs, first, count));
            io.files.kcf_kissgs = true;
            break;
        case kcf_old_file:
            result = palettes_read(
                load_kcf_rows(io, row, file, work, kcf::Layout::old_format, first, count));
            io.files.kcf_kissgs = false;
            break;
        case mag_file: {
            PaletteSet set = row >= 0 && row < bank_rows ? io.store.bank[row] : PaletteSet{};
            result = palettes_read(read_mag_palette(set, file));
            if (row >= 0 && row < bank_rows) io.store.bank[row] = io.store.at_depth(set);
            break;
        }
        case png_file:  // a palette for "Load 1set" alone, never a colour file's
        case not_palette_file:
            break;
    }
    // A file too large to be a colour file is known only as loaded or not: a change of it is not
    // looked for.
    constexpr long kept_limit = 16 << 20;
    const bool kept = result.loaded() || (std::fseek(file, 0, SEEK_END) == 0 &&
                                          std::ftell(file) >= 0 && std::ftell(file) <= kept_limit);
    if (read && kept) {
        if (std::optional<std::vector<uint8_t>> bytes = whole_file(file)) {
            if (result.loaded()) read->shape = read_shape(*bytes, io.store.bank);
            read->contents = machine::FileContents{true, std::move(*bytes)};
        }
    }
    std::fclose(file);
    return result;
}

}  // namespace

std::string with_reason(const std::string& message, const std::string& reason) {
    return reason.empty() ? message : message + "\n" + reason;
}

std::string save_path(machine::Machine& machine, const char* name) {
    const std::string host = machine.host_path(name);
    return host.empty() ? host : machine::link_target(host);
}

LoadResult load_palette_file(const PaletteIo& io, int16_t row, const char* name, int16_t first,
                             int16_t count) {
    return load_file(io, row, name, first, count, nullptr);
}

SaveResult save_palette_file(const PaletteIo& io, int16_t row, const char* name, int palettes) {
    const std::vector<uint8_t> bytes =
        colour_file_bytes(io.files.shape, io.store.bank, row, io.files.kcf_kissgs, palettes);
    std::string why;
    const SaveResult result = save_file_bytes(io, name, bytes, nullptr, why);
    if (result == SaveResult::not_overwritten) report(io, name, "write error!", why);
    return result;
}

SaveResult save_file_bytes(const PaletteIo& io, const char* name, const std::vector<uint8_t>& bytes,
                           const machine::FileContents* expected, std::string& why) {
    // Another program's change is looked for first: whatever it made of the file, nothing of
    // it is written over, and the caller keeps the colours elsewhere.
    if (expected) {
        const std::string path = save_path(io.machine, name);
        if (machine::compare_file(path, *expected) == machine::OnDisk::other) {
            why = "another program changed it";
            return SaveResult::not_overwritten;
        }
        if (const auto backups = machine::backups_of(path, save_backup_prefix); !backups.empty()) {
            why = "a save of it stopped on the way; its previous bytes are in " + backups[0];
            return SaveResult::not_overwritten;
        }
    }
    // The sets go into a new file beside the old one, which is replaced only once every byte
    // has reached the disk: a failed save leaves the previous colour file whole.
    Existing existing = Existing::none;
    switch (io.machine.save_target(name, why)) {
        case machine::Machine::SaveTarget::unnamed:
            return report(io, name, "open error!", std::strerror(ENOENT));
        case machine::Machine::SaveTarget::refused:
            return report(io, name, "open error!", why);
        case machine::Machine::SaveTarget::missing:
            break;
        case machine::Machine::SaveTarget::replaceable:
            existing = existing_file(io.machine, name, why);
            break;
    }
    // Palettes never replace what is not palettes: naming a picture, a cel or a damaged file
    // as the colour file must not cost it.
    switch (existing) {
        case Existing::none:
        case Existing::palettes:
            break;
        case Existing::no_palettes:
            return report(io, name, "is not a KCF file: not overwritten!", "");
        case Existing::unreadable:
            return report(io, name, "open error!", why);
    }
    auto write = [&](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    };
    const std::string temp = std::string(save_temp_prefix) + mkstemp_suffix;
    const machine::ReplaceOptions options{std::string(save_backup_prefix) + mkstemp_suffix,
                                          expected};
    switch (io.machine.replace(name, temp, write, why, options)) {
        case machine::Replaced::yes:
            return SaveResult::saved;
        case machine::Replaced::not_created:
            return report(io, name, "open error!", why);
        case machine::Replaced::not_written:
            report(io, name, "write error!", why);
            return SaveResult::write_failed;
        case machine::Replaced::changed:
            return SaveResult::not_overwritten;
    }
    return SaveResult::write_failed;
}

LoadResult load_sets(const PaletteIo& io, const char* name, int16_t row, int16_t column,
                     int16_t rows, int16_t columns) {
    if (rows <= 0 || columns <= 0 || row < 0 || column < 0) return {LoadOutcome::refused};
    int16_t first = row > 0 ? int16_t(row - 1) : int16_t(0);
    return load_file(io, row, name, first, rows, nullptr, true);
}

void keep_file_rows(PaletteFiles& files, const PaletteBank& bank) {
    std::copy(bank.begin() + 1, bank.end(), files.file_rows.begin());
}

void keep_file_rows(PaletteFiles& files, const PaletteStore& store) {
    keep_file_rows(files, store.bank);
    files.wide_rows = store.place.wide ? store.file_rows() : std::vector<PaletteSet>{};
}

bool colour_file_changed(const PaletteFiles& files, const PaletteBank& bank) {
    // Cells are plain bytes: equal rows are equal bytes.
    return std::memcmp(files.file_rows.data(), bank.data() + 1, sizeof files.file_rows) != 0;
}

bool colour_file_changed(const PaletteFiles& files, const PaletteStore& store) {
    if (!store.place.wide) return colour_file_changed(files, store.bank);
    return store.file_rows() != files.wide_rows;
}

LoadResult load_all_sets(const PaletteIo& io, const char* color_file) {
    PaletteFiles& files = io.files;
    // File palettes 0..15 into rows 1..16, as load_sets takes them.
    ColourFileRead read;
    const LoadResult result = load_file(io, 1, color_file, 0, file_sets, &read);
    files.shape = std::move(read.shape);
    keep_file_rows(files, io.store);
    files.on_disk = {save_path(io.machine, color_file), std::move(read.contents), result.loaded(),
                     files.kcf_kissgs};
    if (result.loaded()) {
        files.kissgs_mode = files.kcf_kissgs;
        // The bank holds 16 sets besides the live palette, whatever the file holds; a wide
        // file's palette takes its rows.
        files.loaded_sets = io.store.place.wide
                                ? io.store.rows_per_palette()
                                : int16_t(std::min<int>(result.palettes, file_sets));
        if (cut_short(files.shape) && io.report)
            io.report(std::string("``") + color_file + "'' is cut short: it holds " +
                      std::to_string(files.shape.palettes) + " of its " +
                      std::to_string(files.shape.format.palettes) + " palettes");
    } else {
        files.loaded_sets = file_sets;
    }
    return result;
}

}  // namespace kolva
