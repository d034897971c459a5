#include "vintra/convert.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <vector>

#include "kcf/identify.h"
#include "machine/chips/host_features.h"
#include "machine/dos/console.h"

namespace vintra {

namespace {

constexpr int rotated_entries = 16;
constexpr uint16_t palettes_without_all = 10;
constexpr uint32_t block_size = 1 << 18;
constexpr std::size_t cache_line = 64;
// The verbose listing goes out in writes of about this size: the standard error stream is
// unbuffered, and a write for every entry would cost more than the conversion.
constexpr std::size_t listing_chunk = 1 << 16;

void fill_grey_ramp(ColorTable& table) {
    for (std::size_t k = 0; k < table.size(); ++k) {
        uint8_t level = uint8_t((k & 15) * 16);
        table[k] = kcf::InColor{level, level, level, 0};
    }
}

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
                     input.c_str(), v.record[4], kcf::palette_file_mark);
    } else if (kcf::identify(v.record, 0).kind == kcf::FileKind::kissgs) {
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

// --- 12-bit inputs without a listing ---------------------------------------------------------
// A 12-bit input gives a 12-bit output, and a 12-bit colour read and written again is its own
// two bytes, so such records are converted as words: an entry's two bytes as they lie in the
// file, the inherit mark in the high nibble of the second. The current palette holds the
// resolved words; entries past the input's colours stay 0, the black a short palette rotates in.

constexpr bool little_endian = std::endian::native == std::endian::little;
constexpr uint16_t mark_bits = little_endian ? 0xf000 : 0x00f0;

constexpr uint16_t entry_word(uint8_t first, uint8_t second) {
    return little_endian ? uint16_t(first | second << 8) : uint16_t(first << 8 | second);
}

// The grey ramp at 12 bits: level k & 15 in all three channels.
void start_words(Vintra& v, uint32_t colors) {
    for (uint32_t k = 0; k < v.current_words.size(); ++k) {
        const uint8_t level = uint8_t(k & 15);
        v.current_words[k] = k < colors ? entry_word(uint8_t(level * 0x11), level) : 0;
    }
}

// Where the rotation starts: entry n becomes entry 0, and the index never goes negative.
uint32_t rotation_start(int16_t n) {
    return uint32_t((n % rotated_entries + rotated_entries) % rotated_entries);
}

// A marked entry keeps the colour the entry had in the palette before.
constexpr uint16_t resolved(uint16_t preceding, uint16_t word) {
    const uint16_t inherited = uint16_t(0 - uint16_t((word & mark_bits) != 0));
    return uint16_t((preceding & inherited) | (word & ~inherited));
}

// Resolves the `colors` entries of `record` into `current`; with `in_place` they are also
// written back to the record, which is then the output record. Inlined into each vector width's
// copy.
template <bool in_place>
[[gnu::always_inline]] inline void resolve_words(uint16_t* __restrict current,
                                                 uint8_t* __restrict record, uint32_t colors) {
    for (std::size_t k = 0; k < colors; ++k) {
        uint16_t word;
        std::memcpy(&word, record + 2 * k, 2);
        current[k] = resolved(current[k], word);
        if constexpr (in_place) std::memcpy(record + 2 * k, &current[k], 2);
    }
}

using ResolveWords = void (*)(uint16_t* current, uint8_t* record, uint32_t colors, bool in_place);

void resolve_words_sse2(uint16_t* current, uint8_t* record, uint32_t colors, bool in_place) {
    if (in_place) {
        resolve_words<true>(current, record, colors);
    } else {
        resolve_words<false>(current, record, colors);
    }
}

[[gnu::target("avx2")]] void resolve_words_avx2(uint16_t* current, uint8_t* record, uint32_t colors,
                                                bool in_place) {
    if (in_place) {
        resolve_words<true>(current, record, colors);
    } else {
        resolve_words<false>(current, record, colors);
    }
}

ResolveWords widest_resolve_words() {
    return machine::host_features().avx2 ? resolve_words_avx2 : resolve_words_sse2;
}

// An output with entries past the sixteenth has the input's layout and is built in place: all
// entries go out as they are resolved, and then the first sixteen are rotated over them.
void convert_record_words(Vintra& v, ResolveWords resolve, uint8_t* in, uint8_t* out,
                          uint32_t start) {
    const uint32_t out_colors = v.output.colors;
    uint16_t* current = v.current_words.data();
    resolve(current, in, v.input.format.colors, out_colors > rotated_entries);
    // The first sixteen entries twice over: the rotated ones are sixteen in a row from `start`.
    std::array<uint16_t, 2 * rotated_entries> twice;
    std::memcpy(twice.data(), current, 2 * rotated_entries);
    std::memcpy(twice.data() + rotated_entries, current, 2 * rotated_entries);
    if (out_colors >= rotated_entries) {
        std::memcpy(out, twice.data() + start, 2 * rotated_entries);
    } else {
        std::memcpy(out, twice.data() + start, 2 * out_colors);
    }
}

// --- Every other input -----------------------------------------------------------------------

// Decodes one input record, resolves its inherited entries, rotates it and encodes it into an
// output record.
void convert_record(Vintra& v, const uint8_t* in, uint8_t* out, uint32_t index,
                    Messages& messages) {
    const kcf::KcfFormat& in_format = v.input.format;
    const uint32_t in_colors = in_format.colors;
    const uint32_t out_colors = v.output.colors;
    // Without inherit marks (only 12-bit entries carry them) and with the same 3-byte entries
    // on both sides, the entries past the sixteenth come out as they went in: only the first
    // sixteen need decoding. A verbose run lists them all and takes the whole way.
    const bool pass_through = in_format.bits != 12 && kcf::entry_bytes(in_format.bits) == 3 &&
                              v.output.bits == in_format.bits && out_colors == in_colors &&
                              in_colors >= rotated_entries && !v.settings.verbose;
    // Such an entry is its three bytes, so the rotation moves bytes: the first sixteen entries
    // twice over hold the rotated ones in a row.
    if (pass_through) {
        constexpr uint32_t head = 3 * rotated_entries;
        std::array<uint8_t, 2 * head> twice;
        std::memcpy(twice.data(), in, head);
        std::memcpy(twice.data() + head, in, head);
        std::memcpy(out, twice.data() + 3 * rotation_start(v.settings.rotate_count), head);
        if (out != in) std::copy(in + head, in + 3 * in_colors, out + head);
        return;
    }

    kcf::decode_entries(in, in_format.bits, in_colors, v.current.data());
    for (uint32_t k = 0; k < in_colors; ++k) {
        kcf::InColor& c = v.current[k];
        if (c.inherit) {
            c.red = v.preceding[k].red;
            c.green = v.preceding[k].green;
            c.blue = v.preceding[k].blue;
        }
    }
    std::string& listing = messages.listing();
    if (v.settings.verbose) {
        char number[16];
        std::snprintf(number, sizeof number, "pal%2u:", unsigned(index));
        listing += number;
        print_palette(listing, v.current.data(), in_colors, in_format.bits);
    }
    // A palette of fewer than 16 colours rotates with black in the entries it does not give:
    // the table starts zeroed and only decoded entries are ever written.
    rotate_palette(v.rotated.data(), v.current.data(), v.settings.rotate_count);
    // Entries past the sixteenth take no part in the rotation and keep their place.
    if (out_colors > rotated_entries) {
        std::copy(v.current.begin() + rotated_entries, v.current.begin() + out_colors,
                  v.rotated.begin() + rotated_entries);
    }
    if (v.settings.verbose) {
        listing += "\n -> ";
        print_palette(listing, v.rotated.data(), out_colors, v.output.bits);
        listing += "\n";
        messages.listing_done();
    }
    kcf::encode_entries(v.rotated.data(), v.output.bits, out_colors, out);
    std::copy(v.current.begin(), v.current.begin() + in_colors, v.preceding.begin());
}

}  // namespace

void rotate_palette(kcf::InColor* destination, const kcf::InColor* source, int16_t n) {
    for (int k = 0; k < rotated_entries; ++k) {
        int index = ((n + k) % rotated_entries + rotated_entries) % rotated_entries;
        destination[k] = source[index];
    }
}

void print_palette(std::string& listing, const kcf::InColor* entries, uint32_t n, uint8_t bits) {
    char group[16];
    for (uint32_t k = 0; k < n; ++k) {
        const kcf::InColor& c = entries[k];
        if (bits == 12) {
            std::snprintf(group, sizeof group, "%x%x%x ", c.red >> 4, c.green >> 4, c.blue >> 4);
        } else {
            std::snprintf(group, sizeof group, "%02x %02x %02x  ", c.red, c.green, c.blue);
        }
        listing += group;
    }
}

int convert_palettes(Vintra& v, std::FILE* in, std::FILE* out, std::FILE* err,
                     const char* input_name) {
    Messages messages(err);
    const std::string input =
        input_name ? "``" + std::string(input_name) + "''" : std::string("the standard input");
    std::setvbuf(in, nullptr, _IONBF, 0);
    // A read that failed within a headerless input's first palettes leaves their count unknown.
    if (kcf::read_kcf_header(in, v.record, v.input) != 0 || std::ferror(in)) {
        refuse_head(messages, v, in, input);
        return 1;
    }
    const kcf::KcfFormat in_format = v.input.format;
    // A record or a colour count beyond the working storage is refused before anything is
    // written, like a rejected header.
    if (in_format.colors > color_table_size || in_format.record_size() > v.record.size()) {
        messages.say(
            "%s has palettes of %u colours of %u bits: vintra takes at most %zu colours "
            "and %zu bytes a palette\n",
            input.c_str(), unsigned(in_format.colors), unsigned(in_format.bits), color_table_size,
            v.record.size());
        return 1;
    }
    v.output = output_format(v);
    if (kcf::write_kcf_header(out, v.output) != 0) return messages.write_error();
    fill_grey_ramp(v.preceding);

    const uint32_t in_length = in_format.record_size();
    const uint32_t out_length = v.output.record_size();
    uint32_t total = v.output.palettes;
    if (!v.settings.all_sets) total = std::min<uint32_t>(total, palettes_without_all);
    // Records of no bytes in and out, listed by no one, leave nothing to do.
    if (in_length == 0 && out_length == 0 && !v.settings.verbose) total = 0;
    // A palette cut short among the first ten of a headerless input is read, to be reported.
    if (!in_format.kissgs)
        total = std::max<uint32_t>(total, (v.input.carried + in_length - 1) / in_length);
    const bool as_words = in_format.bits == 12 && !v.settings.verbose;
    if (as_words) start_words(v, in_format.colors);
    const ResolveWords resolve = widest_resolve_words();
    const uint32_t start = rotation_start(v.settings.rotate_count);
    // Whole records are read and written many at a time; a record of 0 bytes still counts.
    const uint32_t per_block =
        std::max<uint32_t>(1, block_size / std::max<uint32_t>(1, std::max(in_length, out_length)));
    // Never empty, so that records of no bytes still have an address. The records lie at the
    // place within a cache line that they have in the input, which is read unbuffered: the
    // system then copies each block from the file into it aligned.
    std::vector<uint8_t> in_storage(cache_line +
                                    std::max<std::size_t>(1, std::size_t(per_block) * in_length));
    uint8_t* const in_block =
        at_line_place(in_storage.data(), in_format.kissgs ? kcf::header_size : 0);
    // A record is decoded whole before its output is encoded, and output record j never
    // reaches past input record j, so an output no longer than the input is built in place.
    std::vector<uint8_t> out_block(out_length > in_length ? std::size_t(per_block) * out_length
                                                          : 1);
    uint8_t* out_base = out_length > in_length ? out_block.data() : in_block;
    for (uint32_t i = 0; i < total;) {
        const uint32_t wanted = std::min(per_block, total - i);
        const uint32_t carried = v.input.carried;
        std::copy(v.record.begin(), v.record.begin() + carried, in_block);
        const std::size_t bytes = std::size_t(wanted) * in_length;
        const std::size_t got = carried + std::fread(in_block + carried, 1, bytes - carried, in);
        v.input.carried = 0;
        const uint32_t whole = in_length ? uint32_t(got / in_length) : wanted;
        for (uint32_t j = 0; j < whole; ++j) {
            uint8_t* record = in_block + std::size_t(j) * in_length;
            uint8_t* result = out_base + std::size_t(j) * out_length;
            if (as_words) {
                convert_record_words(v, resolve, record, result, start);
            } else {
                convert_record(v, record, result, i + j, messages);
            }
        }
        const std::size_t out_bytes = std::size_t(whole) * out_length;
        if (std::fwrite(out_base, 1, out_bytes, out) != out_bytes) return messages.write_error();
        i += whole;
        if (whole < wanted) {
            // Output already written reaches the file also when the run ends early.
            if (!machine::output_written(out)) return messages.write_error();
            report_cut_short(messages, v, in, input, i, got - std::size_t(whole) * in_length);
            return 1;
        }
    }
    if (!machine::output_written(out)) return messages.write_error();
    return 0;
}

}  // namespace vintra
