#include "vintra/convert.h"

#include <algorithm>
#include <vector>

namespace vintra {

namespace {

constexpr int rotated_entries = 16;
constexpr uint16_t palettes_without_all = 10;
constexpr uint32_t block_size = 1 << 20;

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

int write_error(std::FILE* err) {
    std::fputs("write error!\a\n", err);
    return 1;
}

// Output already written must reach the file also when the run ends early.
int finish(std::FILE* out, std::FILE* err, int status) {
    if (std::fflush(out) != 0) return write_error(err);
    return status;
}

// Decodes one input record, resolves its inherited entries, rotates it and encodes it into an
// output record.
void convert_record(Vintra& v, const uint8_t* in, uint8_t* out, uint32_t index, std::FILE* err) {
    const kcf::KcfFormat& in_format = v.input.format;
    const uint32_t in_colors = in_format.colors;
    const uint32_t out_colors = v.output.colors;
    // Without inherit marks (only 12-bit entries carry them) and with the same 3-byte entries
    // on both sides, the entries past the sixteenth come out as they went in: only the first
    // sixteen need decoding. A verbose run lists them all and takes the whole way.
    const bool pass_through = in_format.bits != 12 && kcf::entry_bytes(in_format.bits) == 3 &&
                              v.output.bits == in_format.bits && out_colors == in_colors &&
                              in_colors >= rotated_entries && !v.settings.verbose;
    if (pass_through) {
        kcf::decode_entries(in, in_format.bits, rotated_entries, v.current.data());
        rotate_palette(v.rotated.data(), v.current.data(), v.settings.rotate_count);
        kcf::encode_entries(v.rotated.data(), v.output.bits, rotated_entries, out);
        const uint32_t head = 3 * rotated_entries;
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
    if (v.settings.verbose) {
        std::fprintf(err, "pal%2u:", unsigned(index));
        print_palette(err, v.current.data(), in_colors, in_format.bits);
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
        std::fputs("\n -> ", err);
        print_palette(err, v.rotated.data(), out_colors, v.output.bits);
        std::fputs("\n", err);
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

void print_palette(std::FILE* err, const kcf::InColor* entries, uint32_t n, uint8_t bits) {
    for (uint32_t k = 0; k < n; ++k) {
        const kcf::InColor& c = entries[k];
        if (bits == 12) {
            std::fprintf(err, "%x%x%x ", c.red >> 4, c.green >> 4, c.blue >> 4);
        } else {
            std::fprintf(err, "%02x %02x %02x  ", c.red, c.green, c.blue);
        }
    }
}

int convert_palettes(Vintra& v, std::FILE* in, std::FILE* out, std::FILE* err) {
    if (kcf::read_kcf_header(in, v.record, v.input) != 0) return 1;
    const kcf::KcfFormat in_format = v.input.format;
    // A record or a colour count beyond the working storage is refused before anything is
    // written, like a rejected header.
    if (in_format.colors > color_table_size || in_format.record_size() > v.record.size()) {
        return 1;
    }
    v.output = output_format(v);
    if (kcf::write_kcf_header(out, v.output) != 0) return write_error(err);
    fill_grey_ramp(v.preceding);

    const uint32_t in_length = in_format.record_size();
    const uint32_t out_length = v.output.record_size();
    uint32_t total = v.output.palettes;
    if (!v.settings.all_sets) total = std::min<uint32_t>(total, palettes_without_all);
    // Whole records are read and written many at a time; a record of 0 bytes still counts.
    const uint32_t per_block =
        std::max<uint32_t>(1, block_size / std::max<uint32_t>(1, std::max(in_length, out_length)));
    // Never empty, so that records of no bytes still have an address.
    std::vector<uint8_t> in_block(std::max<std::size_t>(1, std::size_t(per_block) * in_length));
    // A record is decoded whole before its output is encoded, and output record j never
    // reaches past input record j, so an output no longer than the input is built in place.
    std::vector<uint8_t> out_block(out_length > in_length ? std::size_t(per_block) * out_length
                                                          : 1);
    uint8_t* out_base = out_length > in_length ? out_block.data() : in_block.data();
    for (uint32_t i = 0; i < total;) {
        const uint32_t wanted = std::min(per_block, total - i);
        const uint32_t carried = v.input.carried;
        std::copy(v.record.begin(), v.record.begin() + carried, in_block.begin());
        const std::size_t bytes = std::size_t(wanted) * in_length;
        const std::size_t got =
            carried + std::fread(in_block.data() + carried, 1, bytes - carried, in);
        v.input.carried = 0;
        const uint32_t whole = in_length ? uint32_t(got / in_length) : wanted;
        for (uint32_t j = 0; j < whole; ++j) {
            convert_record(v, in_block.data() + std::size_t(j) * in_length,
                           out_base + std::size_t(j) * out_length, i + j, err);
        }
        const std::size_t out_bytes = std::size_t(whole) * out_length;
        if (std::fwrite(out_base, 1, out_bytes, out) != out_bytes) return write_error(err);
        i += whole;
        if (whole < wanted) return finish(out, err, 1);
    }
    return finish(out, err, 0);
}

}  // namespace vintra
