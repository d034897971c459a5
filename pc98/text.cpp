#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "machine/chips/host_features.h"
#include "pc98/display.h"

namespace pc98 {

namespace {

constexpr int bytes_per_row = 80;

// Byte `i` of a glyph's row shifted right by `shift` pixels: the row's bytes reach one further.
uint8_t shifted_byte(const uint8_t* row, int row_bytes, int shift, int i) {
    if (shift == 0) return row[i];
    const int high = i < row_bytes ? row[i] >> shift : 0;
    const int low = i > 0 ? row[i - 1] << (8 - shift) : 0;
    return uint8_t(high | low);
}

// One plane column of a band of text: the masks of its 16 rows, top row first.
using Column = uint8_t __attribute__((vector_size(16)));
constexpr int band_rows = 16;
constexpr int band_glyph_bytes = 2;  // the widest glyph row a band takes, in bytes
// A glyph partly left of the screen starts at most this many columns before it, and one partly
// right of it ends as far after it; blocks of 16 columns are read past the last one.
constexpr int band_margin = band_glyph_bytes;
constexpr int band_columns = band_margin + bytes_per_row + band_margin + 16;

// The part of the screen glyphs write: the rows from a line's first one on, the columns.
struct LineCover {
    int rows = 0;
    int low = bytes_per_row, high = 0;  // high one past the last
    bool any = false;                   // a glyph of the font, drawn or not

    // A glyph of `height` rows drawn on `columns` columns from `first_column` on.
    void note(int first_column, int columns, int height) {
        any = true;
        rows = std::max(rows, height);
        low = std::min(low, first_column);
        high = std::max(high, first_column + columns);
    }
};

// Where a glyph of a line lands, and the part of the screen the line writes so far.
struct LineLayout : LineCover {
    int first_row;  // of the glyphs' rows, the first on screen
    int row_limit;  // of the glyphs' rows, one past the last on screen

    explicit LineLayout(int16_t y)
        : first_row(std::max(0, -int(y))), row_limit(machine::screen_height - y) {}

    struct Place {
        int first_column, shift, row_bytes, begin, end, glyph_rows;
    };
    // Places a glyph at `x` and takes its columns and rows into the line; false when none of
    // it is on the screen.
    bool place(const Glyph& g, int16_t x, Place& p) {
        any = true;
        p.first_column = x >> 3;
        p.shift = x & 7;
        p.row_bytes = (g.width + 7) >> 3;
        const int out_bytes = p.shift == 0 ? p.row_bytes : p.row_bytes + 1;
        // The glyph's bytes that land on the screen's columns.
        p.begin = std::max(0, -p.first_column);
        p.end = std::min(out_bytes, bytes_per_row - p.first_column);
        p.glyph_rows = std::min<int>(g.height, row_limit);
        if (!g.bits || p.begin >= p.end || p.glyph_rows <= first_row) return false;
        rows = std::max(rows, p.glyph_rows - first_row);
        low = std::min(low, p.first_column + p.begin);
        high = std::max(high, p.first_column + p.end);
        return true;
    }
    // The same for a glyph at a place on the screen's columns from which any glyph of a band
    // fits, in a line whose band of rows is all on the screen.
    bool place_inside(const Glyph& g, int16_t x, Place& p) {
        any = true;
        p.first_column = x >> 3;
        p.shift = x & 7;
        p.row_bytes = (g.width + 7) >> 3;
        const int out_bytes = p.shift == 0 ? p.row_bytes : p.row_bytes + 1;
        if (!g.bits || g.height == 0 || out_bytes == 0) return false;
        note(p.first_column, out_bytes, g.height);  // a glyph too tall for the band ends it
        return true;
    }
};

// Byte tables, one 16-byte vector each: the rows kept of a glyph of each height, and the bits
// kept of each byte by a shift of its 16-bit lane by 0 to 7 bits right, or 1 to 8 left.
using ByteTable = std::array<std::array<uint8_t, band_rows>, band_rows + 1>;
alignas(16) constexpr ByteTable rows_inside = [] {
    ByteTable t{};
    for (int h = 0; h <= band_rows; ++h)
        for (int r = 0; r < h; ++r) t[h][r] = 0xff;
    return t;
}();
alignas(16) constexpr ByteTable kept_right = [] {
    ByteTable t{};
    for (int n = 0; n < 8; ++n) t[n].fill(uint8_t(0xff >> n));
    return t;
}();
alignas(16) constexpr ByteTable kept_left = [] {
    ByteTable t{};
    for (int n = 0; n <= 8; ++n) t[n].fill(uint8_t(0xff << n));
    return t;
}();

Column load(const std::array<uint8_t, band_rows>& bytes) {
    Column c;
    std::memcpy(&c, bytes.data(), sizeof c);
    return c;
}

// Every byte shifted by `n` bits, 0 to 7 right or 1 to 8 left.
using Lanes = uint16_t __attribute__((vector_size(16)));
Column shift_right(Column c, int n) {
    return reinterpret_cast<Column>(reinterpret_cast<Lanes>(c) >> n) & load(kept_right[n]);
}
Column shift_left(Column c, int n) {
    return reinterpret_cast<Column>(reinterpret_cast<Lanes>(c) << n) & load(kept_left[n]);
}

// The glyph's byte columns, rows past its height clear. Its rows are read 32 bytes at once
// where the font's bitmaps hold that many from them on; a narrow glyph's, 16 at once, or from
// the bitmaps' last 16 where it lies nearer their end. Nothing past them is read.
struct GlyphReader {
    std::uintptr_t first = 0;  // the font's bitmaps
    std::size_t size = 0;      // their bytes
    // Of the offsets in them: those from which 32 bytes can be read, those from which 16 can,
    // and all of them where they hold 16 bytes; each 0 where there are none.
    std::size_t limit = 0, direct = 0, readable = 0;

    explicit GlyphReader(std::span<const uint8_t> bitmaps)
        : first(reinterpret_cast<std::uintptr_t>(bitmaps.data())),
          size(bitmaps.size()),
          limit(size >= 2 * sizeof(Column) ? size - 2 * sizeof(Column) + 1 : 0),
          direct(size >= sizeof(Column) ? size - sizeof(Column) + 1 : 0),
          readable(size >= sizeof(Column) ? size : 0) {}

    // Where a glyph's rows are in the bitmaps; a glyph without rows, or with rows elsewhere,
    // is far past their end.
    std::size_t offset(const uint8_t* bits) const {
        return reinterpret_cast<std::uintptr_t>(bits) - first;
    }
    // Whether 32 bytes can be read from the glyph's rows on.
    bool roomy_at(const uint8_t* bits) const { return offset(bits) < limit; }
    // Whether 16 bytes can be read from the glyph's rows on, or the last 16 of the bitmaps.
    bool inside_at(const uint8_t* bits) const { return offset(bits) < readable; }

    // The 16 bytes from a glyph's rows on where inside_at allows it, those past the bitmaps'
    // end clear. Near the end they are copied: few glyphs lie there.
    Column sixteen(const Glyph& g) const {
        Column c{};
        const std::size_t at = offset(g.bits);
        if (at < direct) [[likely]]
            std::memcpy(&c, g.bits, sizeof c);
        else
            std::memcpy(&c, g.bits, size - at);
        return c;
    }

    void read(const Glyph& g, int row_bytes, Column columns[band_glyph_bytes]) const {
        Column raw[2];
        if (roomy_at(g.bits)) {
            std::memcpy(&raw[0], g.bits, sizeof(Column));
            std::memcpy(&raw[1], g.bits + sizeof(Column), sizeof(Column));
        } else {
            uint8_t copy[2 * sizeof(Column)] = {};
            std::memcpy(copy, g.bits, std::size_t(row_bytes) * g.height);
            std::memcpy(&raw[0], copy, sizeof(Column));
            std::memcpy(&raw[1], copy + sizeof(Column), sizeof(Column));
        }
        const Column inside = load(rows_inside[g.height]);
        if (row_bytes == 0) {  // a glyph of no width has no bytes of its own
            columns[0] = columns[1] = Column{};
            return;
        }
        if (row_bytes == 1) {
            columns[0] = raw[0] & inside;
            columns[1] = Column{};
            return;
        }
        columns[0] = __builtin_shufflevector(raw[0], raw[1], 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20,
                                             22, 24, 26, 28, 30) &
                     inside;
        columns[1] = __builtin_shufflevector(raw[0], raw[1], 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21,
                                             23, 25, 27, 29, 31) &
                     inside;
    }
};

// The last place from which a glyph of a band keeps to the screen's columns.
constexpr int inside_x = (bytes_per_row - band_glyph_bytes - 1) * 8 + 7;

// Whether a glyph at `x` of a line whose band is all on the screen is a narrow one: no wider
// than a byte, no taller than the band, on the screen's columns, its rows readable at once.
bool narrow_shape_at(const Glyph& g, int x) {
    // Width and height less one in one word: neither may leave its range, 0-7 and 0-15.
    static_assert(band_rows == 16);
    const unsigned size = unsigned(g.width | g.height << 8) - 0x101u;
    return unsigned(x) <= inside_x && (size & ~0x0f07u) == 0;
}
bool narrow_at(const Glyph& g, int x, const GlyphReader& reader) {
    return narrow_shape_at(g, x) && reader.inside_at(g.bits);
}

// Two neighbouring columns as 16 rows of 16-bit lanes, the first column in the high bytes:
// a glyph's byte shifted right by n pixels is then its lane times 2 to the 8 - n.
struct ColumnPair {
    Lanes top, bottom;  // rows 0 to 7, rows 8 to 15
};
using LaneTable = std::array<std::array<uint16_t, 8>, 9>;
alignas(16) constexpr LaneTable powers_of_two = [] {
    LaneTable t{};
    for (int k = 0; k <= 8; ++k) t[k].fill(uint16_t(1u << k));
    return t;
}();
Lanes load_lanes(const std::array<uint16_t, 8>& lanes) {
    Lanes v;
    std::memcpy(&v, lanes.data(), sizeof v);
    return v;
}
ColumnPair pair_of(Column first, Column second) {
    return {reinterpret_cast<Lanes>(__builtin_shufflevector(second, first, 0, 16, 1, 17, 2, 18, 3,
                                                            19, 4, 20, 5, 21, 6, 22, 7, 23)),
            reinterpret_cast<Lanes>(__builtin_shufflevector(second, first, 8, 24, 9, 25, 10, 26, 11,
                                                            27, 12, 28, 13, 29, 14, 30, 15, 31))};
}
Column first_of(const ColumnPair& p) {
    return __builtin_shufflevector(reinterpret_cast<Column>(p.top),
                                   reinterpret_cast<Column>(p.bottom), 1, 3, 5, 7, 9, 11, 13, 15,
                                   17, 19, 21, 23, 25, 27, 29, 31);
}
Column second_of(const ColumnPair& p) {
    return __builtin_shufflevector(reinterpret_cast<Column>(p.top),
                                   reinterpret_cast<Column>(p.bottom), 0, 2, 4, 6, 8, 10, 12, 14,
                                   16, 18, 20, 22, 24, 26, 28, 30);
}

// Draws the run of narrow glyphs from `s` on into `columns` (the screen's column 0), moves `x`
// past them and takes what they cover into `cover`; returns where the run ends. Each glyph is
// one column that lands on two, the first where the glyph before ends or one to its right, so
// the two are held in registers and the first is done once a glyph moves on: otherwise every
// glyph would read back what the one before it has just stored.
const char* draw_narrow_run_portable(const char* s, int16_t& x_at, std::span<const Glyph> glyphs,
                                     const GlyphReader& glyph_reader, Column* columns,
                                     LineCover& cover) {
    const GlyphReader reader = glyph_reader;  // held in registers, not read back a glyph
    const unsigned count = unsigned(glyphs.size());
    int16_t x = x_at;
    const int first_column = x >> 3;
    int column = first_column;
    ColumnPair held = pair_of(columns[column], columns[column + 1]);
    int rows = 0;
    int last_x = x;
    for (;; ++s) {
        const auto index = unsigned(static_cast<signed char>(*s) - 0x20);
        if (index >= count) {  // the end too, which is below the font
            if (!*s) break;
            continue;
        }
        const Glyph& g = glyphs[index];
        if (!narrow_at(g, x, reader)) break;
        const ColumnPair glyph = pair_of(Column{}, reader.sixteen(g) & load(rows_inside[g.height]));
        const Lanes shift = load_lanes(powers_of_two[8 - (x & 7)]);
        // The first column is stored whether or not it is done: one that is not yet is stored
        // again later. Moving on a column moves the held pair's second column into its first.
        columns[column] = first_of(held);
        const int to = x >> 3;
        const Lanes move = load_lanes(powers_of_two[8 * (to - column)]);
        held.top = held.top * move | glyph.top * shift;
        held.bottom = held.bottom * move | glyph.bottom * shift;
        column = to;
        rows = std::max<int>(rows, g.height);
        last_x = x;
        x = int16_t(x + g.width);
    }
    columns[column] = first_of(held);
    columns[column + 1] = second_of(held);
    x_at = x;
    // The last glyph ends in its column, or in the next one when it is shifted into it.
    cover.note(first_column, ((last_x + 7) >> 3) + 1 - first_column, rows);
    return s;
}

#if defined(__x86_64__)
// The same with AVX2, where a pair is one register of 16 lanes, rows 0 to 15. Its tables, in
// one place: by the glyph's height the rows it keeps, by its shift the power of two that moves
// its byte there.
using WideLanes = std::array<uint16_t, band_rows>;
struct WideTables {
    std::array<WideLanes, band_rows + 1> rows_inside;
    std::array<WideLanes, 8> shifts;
};
alignas(32) constexpr WideTables wide = [] {
    WideTables t{};
    for (int h = 0; h <= band_rows; ++h)
        for (int r = 0; r < h; ++r) t.rows_inside[h][r] = 0xff;
    for (int k = 0; k < 8; ++k) t.shifts[k].fill(uint16_t(1u << (8 - k)));
    return t;
}();

[[gnu::target("avx2")]] __m256i wide_load(const WideLanes& lanes) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.data()));
}
[[gnu::target("avx2")]] __m256i wide_of(const uint8_t* column) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column)));
}
// By how far a glyph's rows lie into the bitmaps' last 16 bytes, the shuffle that moves them
// to the front, clearing the rest.
alignas(16) constexpr std::array<std::array<uint8_t, 16>, 16> from_the_end = [] {
    std::array<std::array<uint8_t, 16>, 16> t{};
    for (int k = 0; k < 16; ++k)
        for (int i = 0; i < 16; ++i) t[k][i] = uint8_t(i + k < 16 ? i + k : 0x80);
    return t;
}();
// The 16 bytes of a glyph near the bitmaps' end as 16 lanes, as GlyphReader::sixteen reads them.
[[gnu::target("avx2")]] __m256i wide_from_the_end(const GlyphReader& reader, std::size_t at) {
    const std::size_t last = reader.size - sizeof(Column);
    return _mm256_cvtepu8_epi16(_mm_shuffle_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(reader.first + last)),
        _mm_load_si128(reinterpret_cast<const __m128i*>(from_the_end[at - last].data()))));
}
[[gnu::target("avx2")]] void store_first(Column* at, __m256i held) {
    const __m256i first = _mm256_srli_epi16(held, 8);
    _mm_store_si128(
        reinterpret_cast<__m128i*>(at),
        _mm_packus_epi16(_mm256_castsi256_si128(first), _mm256_extracti128_si256(first, 1)));
}

[[gnu::target("avx2")]] const char* draw_narrow_run_avx2(const char* s, int16_t& x_at,
                                                         std::span<const Glyph> glyphs,
                                                         const GlyphReader& glyph_reader,
                                                         Column* columns, LineCover& cover) {
    const GlyphReader reader = glyph_reader;  // held in registers, not read back a glyph
    const unsigned count = unsigned(glyphs.size());
    int x = x_at;
    const int first_column = x >> 3;
    // The held pair's first column as a byte offset into `columns`: a move is 0 or 16 bytes,
    // and shifts the pair by half as many bits.
    const auto column_at = [](int x_of) { return (x_of & ~7) * 2; };
    auto* const bytes_of_columns = reinterpret_cast<uint8_t*>(columns);
    int column = column_at(x);
    __m256i held = _mm256_or_si256(_mm256_slli_epi16(wide_of(bytes_of_columns + column), 8),
                                   wide_of(bytes_of_columns + column + sizeof(Column)));
    int rows = 0;
    int last_x = x;
    for (;; ++s) {
        const auto index = unsigned(static_cast<signed char>(*s) - 0x20);
        if (__builtin_expect(index >= count, 0)) {  // the end too, which is below the font
            if (!*s) break;
            continue;
        }
        const Glyph& g = glyphs[index];
        if (__builtin_expect(!narrow_shape_at(g, x), 0)) break;
        const std::size_t at = reader.offset(g.bits);
        __m256i bytes;
        if (at < reader.direct) [[likely]]
            bytes = wide_of(g.bits);
        else if (at < reader.readable)
            bytes = wide_from_the_end(reader, at);
        else
            break;
        const int height = g.height;
        const __m256i glyph =
            _mm256_mullo_epi16(_mm256_and_si256(bytes, wide_load(wide.rows_inside[height])),
                               wide_load(wide.shifts[x & 7]));
        store_first(reinterpret_cast<Column*>(bytes_of_columns + column), held);
        const int to = column_at(x);
        held = _mm256_or_si256(_mm256_sll_epi16(held, _mm_cvtsi32_si128((to - column) / 2)), glyph);
        column = to;
        rows = std::max(rows, height);
        last_x = x;
        x += g.width;
    }
    auto* const last = reinterpret_cast<Column*>(bytes_of_columns + column);
    store_first(last, held);
    const __m256i second = _mm256_and_si256(held, _mm256_set1_epi16(0xff));
    _mm_store_si128(
        reinterpret_cast<__m128i*>(last + 1),
        _mm_packus_epi16(_mm256_castsi256_si128(second), _mm256_extracti128_si256(second, 1)));
    x_at = int16_t(x);
    cover.note(first_column, ((last_x + 7) >> 3) + 1 - first_column, rows);
    return s;
}
#endif

using NarrowRun = const char* (*)(const char*, int16_t&, std::span<const Glyph>, const GlyphReader&,
                                  Column*, LineCover&);
NarrowRun widest_narrow_run() {
#if defined(__x86_64__)
    if (machine::host_features().avx2) return draw_narrow_run_avx2;
#endif
    return draw_narrow_run_portable;
}
// Chosen once, before main.
const NarrowRun draw_narrow_run = widest_narrow_run();

// 16 columns of 16 rows into 16 rows of 16 columns, by interleaving halves four times.
void transpose(const Column* in, Column* out) {
    Column a[16], b[16];
    for (int i = 0; i < 16; ++i) a[i] = in[i];
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 8; ++i) {
            b[2 * i] = __builtin_shufflevector(a[i], a[i + 8], 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5,
                                               21, 6, 22, 7, 23);
            b[2 * i + 1] = __builtin_shufflevector(a[i], a[i + 8], 8, 24, 9, 25, 10, 26, 11, 27, 12,
                                                   28, 13, 29, 14, 30, 15, 31);
        }
        std::copy(b, b + 16, a);
    }
    std::copy(a, a + 16, out);
}

// A screen row of masks, as many as a band has columns.
using BandRow = Column[bytes_per_row / 16];

// The band's columns from `in` on, in blocks of 16 from `first` to `blocks`, into its rows.
void band_rows_portable(const Column* in, int first, int blocks, BandRow* rows) {
    for (int block = first; block < blocks; ++block) {
        Column out[band_rows];
        transpose(in + block * 16, out);
        for (int r = 0; r < band_rows; ++r) rows[r][block] = out[r];
    }
}

#if defined(__x86_64__)
// The same two blocks at a time, one in each half of a register: AVX2 interleaves within the
// halves, and a row of the two is one store.
[[gnu::target("avx2")]] void band_rows_avx2(const Column* in, int first, int blocks,
                                            BandRow* rows) {
    int block = first;
    for (; block + 2 <= blocks; block += 2) {
        const auto* at = reinterpret_cast<const __m128i*>(in + block * 16);
        __m256i a[16], b[16];
        for (int i = 0; i < 16; ++i)
            a[i] = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_load_si128(at + i)),
                                           _mm_load_si128(at + 16 + i), 1);
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 8; ++i) {
                b[2 * i] = _mm256_unpacklo_epi8(a[i], a[i + 8]);
                b[2 * i + 1] = _mm256_unpackhi_epi8(a[i], a[i + 8]);
            }
            std::copy(b, b + 16, a);
        }
        for (int r = 0; r < band_rows; ++r)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(&rows[r][block]), a[r]);
    }
    band_rows_portable(in, block, blocks, rows);
}
#endif

using BandRows = void (*)(const Column*, int, int, BandRow*);
BandRows widest_band_rows() {
#if defined(__x86_64__)
    if (machine::host_features().avx2) return band_rows_avx2;
#endif
    return band_rows_portable;
}
// Chosen once, before main.
const BandRows band_rows_of = widest_band_rows();

}  // namespace

int16_t Display::draw_char(int16_t font, int16_t x, int16_t y, int16_t c) {
    if (c < 0x20) return 0;
    const Glyph* g = glyph(font, c - 0x20);
    if (!g) return 0;
    put_bitmap(x, y, g->width, g->height, g->bits);
    return g->width;
}

// Inside the drawing bracket every glyph of a line is one read-modify-write of the same tiles,
// so the masks of all of them are gathered per screen row and each row is written once: the
// planes end as they would glyph by glyph. Outside it each write counts and the GRCG may be
// off, so there the glyphs go one at a time.
void Display::draw_text(int16_t font, int16_t x, int16_t y, const char* s) {
    if (!graphics.grcg_on || mouse_.cursor_shown) {
        for (; s && *s; ++s) {
            x = int16_t(x + draw_char(font, x, y, int16_t(static_cast<signed char>(*s))));
        }
        return;
    }
    if (!draw_text_band(font, x, y, s)) draw_text_rows(font, x, y, s);
}

// The masks gathered a plane column at a time, 16 rows in one vector, and turned into rows at
// the end; false, with nothing drawn, when a glyph on the screen is too wide or too tall.
bool Display::draw_text_band(int16_t font, int16_t x, int16_t y, const char* s) {
    LineLayout line(y);
    const bool whole_rows = line.first_row == 0 && line.row_limit >= band_rows;
    Column columns[band_columns] = {};
    const Glyph* const glyphs = glyph(font, 0);  // the font's first glyph, null outside it
    const int count = glyphs ? font_state.glyph_count[font] : 0;
    const GlyphReader reader(glyphs ? std::span<const uint8_t>(font_state.bitmaps[font])
                                    : std::span<const uint8_t>());
    while (s && *s) {
        const int index = static_cast<signed char>(*s) - 0x20;
        if (unsigned(index) >= unsigned(count)) {
            ++s;
            continue;
        }
        const Glyph& g = glyphs[index];
        if (whole_rows && narrow_at(g, x, reader)) [[likely]] {
            s = draw_narrow_run(s, x, std::span(glyphs, std::size_t(count)), reader,
                                columns + band_margin, line);
            continue;
        }
        ++s;
        const bool inside = whole_rows && uint16_t(x) <= inside_x;
        LineLayout::Place p;
        const bool shown = inside ? line.place_inside(g, x, p) : line.place(g, x, p);
        x = int16_t(x + g.width);
        if (!shown) continue;
        if (p.row_bytes > band_glyph_bytes || g.height > band_rows) return false;
        Column bytes[band_glyph_bytes];
        reader.read(g, p.row_bytes, bytes);
        // A shift of 0 moves nothing into the next column: its left part keeps no bits.
        Column* at = columns + band_margin + p.first_column;
        const int back = 8 - p.shift;
        at[0] |= shift_right(bytes[0], p.shift);
        at[1] |= shift_left(bytes[0], back) | shift_right(bytes[1], p.shift);
        at[2] |= shift_left(bytes[1], back);
    }
    if (!line.any) return true;
    set_tile_color(graphics.bitmap_color);
    if (line.low >= line.high) return true;
    BandRow rows[band_rows];
    band_rows_of(columns + band_margin + line.low, 0, (line.high - line.low + 15) / 16, rows);
    writer_->mask_rows(y + line.first_row, line.rows, line.low, line.high - line.low,
                       reinterpret_cast<const uint8_t*>(rows[line.first_row]), bytes_per_row);
    return true;
}

// The masks gathered a screen row of bytes a glyph row, for glyphs of any size.
void Display::draw_text_rows(int16_t font, int16_t x, int16_t y, const char* s) {
    LineLayout line(y);
    text_masks_.clear();
    const Glyph* const glyphs = glyph(font, 0);  // the font's first glyph, null outside it
    const int count = glyphs ? font_state.glyph_count[font] : 0;
    for (; s && *s; ++s) {
        const int index = static_cast<signed char>(*s) - 0x20;
        if (index < 0 || index >= count) continue;
        const Glyph& g = glyphs[index];
        LineLayout::Place p;
        const bool shown = line.place(g, x, p);
        x = int16_t(x + g.width);
        if (!shown) continue;
        const std::size_t needed = std::size_t(line.rows) * bytes_per_row;
        if (needed > text_masks_.size()) text_masks_.resize(needed);
        for (int r = line.first_row; r < p.glyph_rows; ++r) {
            const uint8_t* row = g.bits + r * p.row_bytes;
            uint8_t* at = text_masks_.data() + std::size_t(r - line.first_row) * bytes_per_row;
            for (int i = p.begin; i < p.end; ++i)
                at[p.first_column + i] |= shifted_byte(row, p.row_bytes, p.shift, i);
        }
    }
    if (!line.any) return;
    set_tile_color(graphics.bitmap_color);
    if (line.low < line.high)
        writer_->mask_rows(y + line.first_row, line.rows, line.low, line.high - line.low,
                           &text_masks_[std::size_t(line.low)], bytes_per_row);
}

void Display::draw_label(int16_t font, int16_t x, int16_t y, const char* s) {
    if (colors.window_color_index >= 0) {
        // One more pixel each way makes room for the shadow, which lies one right and one down.
        fill_box(x, y, int16_t(text_width(font, s) + 1), int16_t(text_height(font, s) + 1),
                 colors.window_color_index);
    }
    if (colors.font_color2_index >= 0) {
        graphics.bitmap_color = colors.font_color2_index;
        draw_text(font, int16_t(x + 1), int16_t(y + 1), s);
    }
    // The text goes over its shadow, and its colour stays in bitmap_color afterwards.
    graphics.bitmap_color = colors.font_color_index;
    draw_text(font, x, y, s);
}

}  // namespace pc98
