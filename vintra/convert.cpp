#include "vintra/convert.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "kcf/shape.h"
#include "machine/chips/host_features.h"
#include "machine/chips/palette.h"
#include "machine/dos/console.h"

namespace vintra {

namespace {

constexpr int rotated_entries = 16;
constexpr uint32_t block_size = 1 << 18;
constexpr std::size_t cache_line = 64;
// The verbose listing goes out in writes of about this size: the standard error stream is
// unbuffered, and a write for every entry would cost more than the conversion.
constexpr std::size_t listing_chunk = 1 << 16;

// Without -a the header keeps the input's palette count while only ten records follow; readers
// stop quietly at the end of the file.
kcf::KcfFormat output_format(const Vintra& v) {
    const kcf::KcfFormat& in = v.input.format;
    if (v.settings.gslevel == 0) return v.output;
    kcf::KcfFormat out = in;
    out.kissgs = v.settings.gslevel > 0 ? true : in.kissgs;
    return out;
}

// The standard error stream of a run: the verbose listing, gathered, and the messages, each
// after the listing written before it.
class Messages {
  public:
    explicit Messages(std::FILE* err) : err_(err) {}
    ~Messages() { flush(); }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    std::string& listing() { return listing_; }
    void listing_done() {
        if (listing_.size() >= listing_chunk) flush();
    }
    [[gnu::format(printf, 2, 3)]] void say(const char* format, ...) {
        flush();
        va_list arguments;
        va_start(arguments, format);
        machine::vprint_escaped(err_, format, arguments);
        va_end(arguments);
    }
    int write_error() {
        say("write error!\a\n");
        return 1;
    }

  private:
    void flush() {
        if (!listing_.empty()) std::fwrite(listing_.data(), 1, listing_.size(), err_);
        listing_.clear();
    }
    std::FILE* err_;
    std::string listing_;
};

// Why the head of the input was refused, from what the header read left behind: it stops at
// the end of the input, after the magic, or after a whole header with a wrong file mark.
void refuse_head(Messages& messages, const Vintra& v, std::FILE* in, const std::string& input) {
    if (std::ferror(in)) {
        messages.say("%s read error: %s\n", input.c_str(), std::strerror(errno));
    } else if (!std::feof(in)) {
        messages.say("%s is not a KCF file: its KiSS header has file mark 0x%02x, not 0x%02x\n",
                     input.c_str(), v.record[kcf::file_mark_at], kcf::palette_file_mark);
    } else if (kcf::describe(v.record, 0).kind == kcf::FileKind::kissgs) {
        messages.say("%s is not a KCF file: its KiSS header is cut short\n", input.c_str());
    } else {
        messages.say("%s is not a KCF file: shorter than %zu bytes\n", input.c_str(),
                     kcf::kcf_magic.size());
    }
}

// Why the record numbered `failed` could not be read whole; `part` of its bytes arrived.
void report_cut_short(Messages& messages, const Vintra& v, std::FILE* in, const std::string& input,
                      uint32_t failed, std::size_t part) {
    const kcf::KcfFormat& format = v.input.format;
    if (std::ferror(in)) {
        messages.say("%s read error: %s\n", input.c_str(), std::strerror(errno));
    } else if (part == 0 && failed >= format.palettes) {
        messages.say("%s holds %u palettes: -g0 writes ten\n", input.c_str(),
                     unsigned(format.palettes));
    } else if (part == 0) {
        messages.say("%s ends after %u of the %u palettes its header gives\n", input.c_str(),
                     unsigned(failed), unsigned(format.palettes));
    } else {
        messages.say("%s is cut short: palette %u has %zu of its %u bytes\n", input.c_str(),
                     unsigned(failed), part, unsigned(format.record_size()));
    }
}

// The first address from `storage` on that lies `place` bytes past a cache line's start.
uint8_t* at_line_place(uint8_t* storage, std::size_t place) {
    const std::size_t past = reinterpret_cast<std::uintptr_t>(storage) % cache_line;
    return storage + (cache_line - past + place) % cache_line;
}

// A record or a colour count beyond the working storage is refused before anything is written,
// like a rejected header. True when refused.
bool refuse_storage(Messages& messages, const Vintra& v, const std::string& input) {
    const kcf::KcfFormat& format = v.input.format;
    if (format.colors <= color_table_size && format.record_size() <= v.record.size()) return false;
    messages.say(
        "%s has palettes of %u colours of %u bits: vintra takes at most %zu colours and %zu "
        "bytes a palette\n",
        input.c_str(), unsigned(format.colors), unsigned(format.bits), color_table_size,
        v.record.size());
    return true;
}

// --- The rule ---------------------------------------------------------------------------------
// A record's entry with an inherit mark keeps the colour the same entry had in the palette
// before; output entry k is resolved entry (n + k) mod 16 for the first sixteen, and resolved
// entry k past them. The palette before the first record is the grey ramp, with black past the
// input's colours, the black a palette of fewer than 16 colours rotates in.

// What every record of a run shares.
struct RecordShape {
    uint32_t in_colors = 0;
    uint32_t out_colors = 0;
    uint32_t in_length = 0;  // bytes of a record
    uint32_t out_length = 0;
    uint32_t start = 0;  // the entry that becomes entry 0
};

// Where the rotation starts: entry n becomes entry 0, and the index never goes negative.
uint32_t rotation_start(int16_t n) {
    return uint32_t((n % rotated_entries + rotated_entries) % rotated_entries);
}

// Entries 0 to count - 1 (at most 16) of `out` are entries (start + k) mod 16 of `resolved`,
// for entries of `size` bytes: the first sixteen twice over hold the rotated ones in a row.
template <std::size_t size>
[[gnu::always_inline]] inline void rotate_entries(uint8_t* out, const uint8_t* resolved,
                                                  uint32_t start, uint32_t count) {
    constexpr std::size_t head = rotated_entries * size;
    std::array<uint8_t, 2 * head> twice;
    std::memcpy(twice.data(), resolved, head);
    std::memcpy(twice.data() + head, resolved, head);
    // Sixteen is the common count, and a copy of known length the fastest.
    if (count == rotated_entries) {
        std::memcpy(out, twice.data() + size * start, head);
    } else {
        std::memcpy(out, twice.data() + size * start, size * count);
    }
}

// The rule over one record whose entries are held as `Coding` says: Coding::Entry is an entry's
// bytes as the record holds them, and Coding::marked tells an inherit mark. `palette` holds the
// palette before, and after the call the record's own. A coding without marks keeps no palette:
// its record, of at least 16 entries, is its own resolved palette. An output of more than 16
// entries keeps the input's layout and is built in the record itself (`out` is `record`).
template <class Coding>
[[gnu::always_inline]] inline void apply_rule(const RecordShape& shape,
                                              typename Coding::Entry* __restrict palette,
                                              uint8_t* record, uint8_t* out) {
    using Entry = typename Coding::Entry;
    constexpr std::size_t size = sizeof(Entry);
    const uint8_t* resolved = record;
    if constexpr (Coding::marks) {
        // Every entry goes back as resolved when the output has entries past the sixteenth,
        // which keep their place; the rotation then writes over the first sixteen.
        const bool keep_tail = shape.out_colors > rotated_entries;
        // A copy of the count, which the record's bytes could otherwise alias.
        const uint32_t colors = shape.in_colors;
        for (std::size_t k = 0; k < colors; ++k) {
            Entry entry;
            std::memcpy(&entry, record + size * k, size);
            const Entry before = palette[k];
            palette[k] = Coding::marked(entry) ? before : entry;
            if (keep_tail) std::memcpy(record + size * k, &palette[k], size);
        }
        resolved = reinterpret_cast<const uint8_t*>(palette);
    }
    rotate_entries<size>(out, resolved, shape.start,
                         std::min<uint32_t>(shape.out_colors, rotated_entries));
}

// --- How records are held on their way through it ---------------------------------------------

// Decoded colours: any layout, and every record of a listed run.
struct Colors {
    using Entry = InColor;
    static constexpr bool marks = true;
    static constexpr bool marked(const Entry& color) { return color.inherit != 0; }
};

// A 12-bit input gives a 12-bit output, and a 12-bit colour read and written again is its own
// two bytes: an entry's two bytes as they lie in the file, the inherit mark in the high nibble
// of the second.
struct Words {
    using Entry = uint16_t;
    static constexpr bool marks = true;
    static constexpr uint16_t mark_bits =
        std::endian::native == std::endian::little ? 0xf000 : 0x00f0;
    static constexpr bool marked(Entry word) { return (word & mark_bits) != 0; }
};

// Three-byte entries written in the same layout carry no marks and come out as they went in.
struct Triples {
    using Entry = std::array<uint8_t, 3>;
    static constexpr bool marks = false;
};
static_assert(sizeof(Triples::Entry) == 3);

// The way a run's records take: the first that its layouts and its listing allow.
enum class Path { colors, words, triples };

Path choose_path(const Vintra& v) {
    const kcf::KcfFormat& in = v.input.format;
    // A listing needs every entry's levels.
    if (v.settings.verbose) return Path::colors;
    if (in.bits == 12 && v.output.bits == 12) return Path::words;
    if (kcf::entry_bytes(in.bits) == sizeof(Triples::Entry) && v.output.bits == in.bits &&
        v.output.colors == in.colors && in.colors >= rotated_entries) {
        return Path::triples;
    }
    return Path::colors;
}

// The palette before the first record: level k & 15 in all three channels, and black past the
// input's colours. Word records start from its 12-bit entries.
void start_palette(Vintra& v, Path path) {
    for (uint32_t k = 0; k < v.palette.size(); ++k) {
        const uint8_t level = uint8_t((k & 15) * 16);
        v.palette[k] = k < v.input.format.colors ? InColor{level, level, level, 0} : InColor{};
    }
    if (path == Path::words) {
        encode_entries(v.palette.data(), 12, color_table_size,
                       reinterpret_cast<uint8_t*>(v.palette_words.data()));
    }
}

// The records of a block whose entries go through the rule as their own bytes.
template <class Coding>
[[gnu::always_inline]] inline void apply_rule_to_records(const RecordShape& shape,
                                                         typename Coding::Entry* palette,
                                                         uint8_t* in, uint8_t* out,
                                                         uint32_t count) {
    for (uint32_t j = 0; j < count; ++j) {
        apply_rule<Coding>(shape, palette, in + std::size_t(j) * shape.in_length,
                           out + std::size_t(j) * shape.out_length);
    }
}

// Word records in the widest vectors the host has: the rule is inlined into each width's copy.
using WordRecords = void (*)(const RecordShape& shape, uint16_t* palette, uint8_t* in, uint8_t* out,
                             uint32_t count);

void word_records_sse2(const RecordShape& shape, uint16_t* palette, uint8_t* in, uint8_t* out,
                       uint32_t count) {
    apply_rule_to_records<Words>(shape, palette, in, out, count);
}

[[gnu::target("avx2")]] void word_records_avx2(const RecordShape& shape, uint16_t* palette,
                                               uint8_t* in, uint8_t* out, uint32_t count) {
    apply_rule_to_records<Words>(shape, palette, in, out, count);
}

WordRecords widest_word_records() {
    return machine::host_features().avx2 ? word_records_avx2 : word_records_sse2;
}

// One record as decoded colours, listed on the way when the run is verbose.
void convert_colors(Vintra& v, const RecordShape& shape, const uint8_t* in, uint8_t* out,
                    uint32_t index, Messages& messages) {
    decode_entries(in, v.input.format.bits, shape.in_colors, v.rotated.data());
    uint8_t* entries = reinterpret_cast<uint8_t*>(v.rotated.data());
    apply_rule<Colors>(shape, v.palette.data(), entries, entries);
    if (v.settings.verbose) {
        std::string& listing = messages.listing();
        char number[16];
        std::snprintf(number, sizeof number, "pal%2u:", unsigned(index));
        listing += number;
        print_palette(listing, v.palette.data(), shape.in_colors, v.input.format.bits);
        listing += "\n -> ";
        print_palette(listing, v.rotated.data(), shape.out_colors, v.output.bits);
        listing += "\n";
        messages.listing_done();
    }
    encode_entries(v.rotated.data(), v.output.bits, shape.out_colors, out);
}

// Converts the `count` records of `in` into `out`; the first is the record numbered `index`.
void convert_records(Vintra& v, Path path, const RecordShape& shape, uint8_t* in, uint8_t* out,
                     uint32_t count, uint32_t index, Messages& messages) {
    switch (path) {
        case Path::words:
            widest_word_records()(shape, v.palette_words.data(), in, out, count);
            return;
        case Path::triples:
            apply_rule_to_records<Triples>(shape, nullptr, in, out, count);
            return;
        case Path::colors:
            for (uint32_t j = 0; j < count; ++j) {
                convert_colors(v, shape, in + std::size_t(j) * shape.in_length,
                               out + std::size_t(j) * shape.out_length, index + j, messages);
            }
            return;
    }
}

// --- The pass over the input --------------------------------------------------------------------

// The palettes to convert: the output's count, without -a at most ten.
uint32_t palettes_to_convert(const Vintra& v, const RecordShape& shape) {
    uint32_t total = v.output.palettes;
    if (!v.settings.all_sets) total = std::min<uint32_t>(total, filter_palettes);
    // Records of no bytes in and out, listed by no one, leave nothing to do.
    if (shape.in_length == 0 && shape.out_length == 0 && !v.settings.verbose) total = 0;
    // A palette cut short among the first ten of a headerless input is read, to be reported.
    if (!v.input.format.kissgs) {
        total =
            std::max<uint32_t>(total, (v.input.carried + shape.in_length - 1) / shape.in_length);
    }
    return total;
}

// Reads `bytes` of records into `block` behind those the header read carried; returns the bytes
// there.
std::size_t read_block(Vintra& v, std::FILE* in, uint8_t* block, std::size_t bytes) {
    const uint32_t carried = v.input.carried;
    std::copy(v.record.begin(), v.record.begin() + carried, block);
    v.input.carried = 0;
    return carried + std::fread(block + carried, 1, bytes - carried, in);
}

// Whole records are read and written many at a time; a record of 0 bytes still counts.
struct RecordBlocks {
    RecordBlocks(const RecordShape& shape, bool kissgs)
        : per_block(std::max<uint32_t>(
              1, block_size / std::max<uint32_t>(1, std::max(shape.in_length, shape.out_length)))),
          // Never empty, so that records of no bytes still have an address.
          in_storage(cache_line +
                     std::max<std::size_t>(1, std::size_t(per_block) * shape.in_length)),
          // The records lie at the place within a cache line that they have in the input, which
          // is read unbuffered: the system then copies each block from the file into it aligned.
          in(at_line_place(in_storage.data(), kissgs ? kcf::header_size : 0)),
          // A record is read whole before its output is written, and output record j never
          // reaches past input record j, so an output no longer than the input is built in place.
          out_storage(shape.out_length > shape.in_length ? std::size_t(per_block) * shape.out_length
                                                         : 1),
          out(shape.out_length > shape.in_length ? out_storage.data() : in) {}

    uint32_t per_block;
    std::vector<uint8_t> in_storage;
    uint8_t* in;
    std::vector<uint8_t> out_storage;
    uint8_t* out;
};
}  // namespace

void rotate_palette(InColor* destination, const InColor* source, int16_t n) {
    rotate_entries<sizeof(InColor)>(reinterpret_cast<uint8_t*>(destination),
                                    reinterpret_cast<const uint8_t*>(source), rotation_start(n),
                                    rotated_entries);
}

void print_palette(std::string& listing, const InColor* entries, uint32_t n, uint8_t bits) {
    char group[16];
    for (uint32_t k = 0; k < n; ++k) {
        const InColor& c = entries[k];
        if (bits == 12) {
            using machine::PaletteEntry;
            std::snprintf(group, sizeof group, "%x%x%x ", PaletteEntry::from_8bit(c.red),
                          PaletteEntry::from_8bit(c.green), PaletteEntry::from_8bit(c.blue));
        } else {
            std::snprintf(group, sizeof group, "%02x %02x %02x  ", c.red, c.green, c.blue);
        }
        listing += group;
    }
}

int convert_palettes(Vintra& v, std::FILE* in, std::FILE* out, std::FILE* err,
                     const char* input_name, const OriginPixel& origin_pixel) {
    Messages messages(err);
    const std::string input =
        input_name ? "``" + std::string(input_name) + "''" : std::string("the standard input");
    std::setvbuf(in, nullptr, _IONBF, 0);
    // A read that failed within a headerless input's first palettes leaves their count unknown.
    if (read_kcf_header(in, v.record, v.input) != 0 || std::ferror(in)) {
        refuse_head(messages, v, in, input);
        return 1;
    }
    if (refuse_storage(messages, v, input)) return 1;
    v.output = output_format(v);
    RecordShape shape{v.input.format.colors, v.output.colors, v.input.format.record_size(),
                      v.output.record_size()};
    const uint32_t total = palettes_to_convert(v, shape);
    // The screen is read only for a run that writes records, which its pixel turns.
    if (v.settings.use_origin_pixel && origin_pixel && total > 0 && shape.out_length > 0) {
        const std::optional<int16_t> index = origin_pixel();
        if (!index) return 1;
        v.settings.rotate_count = *index;
        v.settings.use_origin_pixel = 0;
    }
    shape.start = rotation_start(v.settings.rotate_count);
    if (write_kcf_header(out, v.output) != 0) return messages.write_error();

    const Path path = choose_path(v);
    start_palette(v, path);
    RecordBlocks blocks(shape, v.input.format.kissgs);
    for (uint32_t i = 0; i < total;) {
        const uint32_t wanted = std::min(blocks.per_block, total - i);
        const std::size_t got = read_block(v, in, blocks.in, std::size_t(wanted) * shape.in_length);
        const uint32_t whole = shape.in_length ? uint32_t(got / shape.in_length) : wanted;
        convert_records(v, path, shape, blocks.in, blocks.out, whole, i, messages);
        const std::size_t out_bytes = std::size_t(whole) * shape.out_length;
        if (std::fwrite(blocks.out, 1, out_bytes, out) != out_bytes) return messages.write_error();
        i += whole;
        if (whole < wanted) {
            // Output already written reaches the file also when the run ends early.
            if (!machine::output_written(out)) return messages.write_error();
            report_cut_short(messages, v, in, input, i, got - std::size_t(whole) * shape.in_length);
            return 1;
        }
    }
    if (!machine::output_written(out)) return messages.write_error();
    return 0;
}

}  // namespace vintra
