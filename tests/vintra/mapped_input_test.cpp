// A regular input file is mapped: its runs must end as those of the same bytes read as a stream,
// also when the stream starts past the file's first byte or the file shrinks during the run.
#include "vintra/mapped_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "conversion.h"

namespace {

using namespace vintra_test;
using namespace kcf_test;

// The bytes as a stream that is no file, which is read.
Conversion convert_streamed(Bytes input, const vintra::Settings& settings) {
    File in(fmemopen(input.data(), input.size(), "rb"));
    return convert_from(in.get(), settings);
}

// Palettes of `colors` entries at `bits`, each entry telling its palette and place, every
// fifth inherited.
Bytes records(int count, uint8_t bits, int colors) {
    return palettes(count, [bits, colors](int p) {
        Bytes r;
        for (int k = 0; k < colors; ++k) {
            if (bits == 12) {
                Bytes e = entry12(p & 15, k & 15, (p + k) & 15, (p + k) % 5 == 0 ? 8 : 0);
                r.insert(r.end(), e.begin(), e.end());
            } else {
                r.insert(r.end(), {uint8_t(p), uint8_t(k), uint8_t(p + k)});
            }
        }
        return r;
    });
}
// More palettes than one block takes, for the layouts whose records have their own paths.
Bytes gs(uint8_t bits, int colors, int count = 1200) {
    return concat(
        {header(0x10, bits, uint16_t(colors), uint16_t(count)), records(count, bits, colors)});
}

struct MappedCase {
    std::string name;
    Bytes input;
    vintra::Settings settings;
};

class Mapped : public testing::TestWithParam<MappedCase> {};

TEST_P(Mapped, EndsAsTheStreamDoes) {
    const MappedCase& c = GetParam();
    File file = file_with(c.input);
    const Conversion mapped = convert_from(file.get(), c.settings);
    const Conversion streamed = convert_streamed(c.input, c.settings);
    EXPECT_EQ(mapped.status, streamed.status);
    EXPECT_EQ(mapped.out, streamed.out);
    EXPECT_EQ(mapped.err, streamed.err);
    EXPECT_GT(mapped.out.size(), 32u);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, Mapped,
    testing::Values(MappedCase{"words_256", gs(12, 256), rotate_by(3, 1)},
                    MappedCase{"words_16", gs(12, 16), rotate_by(-5, 1)},
                    MappedCase{"words_256_to_old", gs(12, 256), rotate_by(3, 1, 0)},
                    MappedCase{"triples_256", gs(24, 256), rotate_by(9, 1)},
                    MappedCase{"triples_16_first_ten", gs(24, 16), rotate_by(9)},
                    MappedCase{"colours_24_to_old", gs(24, 256), rotate_by(1, 1, 0)},
                    MappedCase{"cut_within_a_record", cut(gs(12, 256), 7), rotate_by(3, 1)},
                    MappedCase{"cut_to_whole_records", cut(gs(24, 256), 768 * 5), rotate_by(2, 1)},
                    MappedCase{"old_layout", records(10, 12, 16), rotate_by(4, 1, 1)}),
    [](const auto& test) { return test.param.name; });

TEST(Mapped, StartsAtTheStreamsPlaceAndLeavesItAfterTheRecordsTaken) {
    const Bytes before(5000, 0xee);
    const Bytes input = gs(12, 256, 40);
    File file = file_with(concat({before, input}));
    ASSERT_EQ(std::fseek(file.get(), long(before.size()), SEEK_SET), 0);
    const Conversion mapped = convert_from(file.get(), rotate_by(6));
    EXPECT_EQ(mapped.status, 0);
    EXPECT_EQ(mapped.out, convert_streamed(input, rotate_by(6)).out);
    // Ten of the forty palettes were taken, as reads would have.
    EXPECT_EQ(::lseek(fileno(file.get()), 0, SEEK_CUR), off_t(before.size() + 32 + 10 * 512));
}

// An output stream that cuts the input file to `keep` bytes at its first write.
struct Cutter {
    int input;
    off_t keep;
    std::FILE* sink;
};

File cutting_output(Cutter& cutter) {
    cookie_io_functions_t calls{};
    calls.write = [](void* cookie, const char* bytes, std::size_t size) -> ssize_t {
        auto* c = static_cast<Cutter*>(cookie);
        if (c->keep >= 0 && ::ftruncate(c->input, c->keep) != 0) return -1;
        c->keep = -1;
        return ssize_t(std::fwrite(bytes, 1, size, c->sink));
    };
    return File(fopencookie(&cutter, "wb", calls));
}

TEST(Mapped, AFileThatShrinksDuringTheRunIsCutShort) {
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGBUS, nullptr, &before), 0);
    const Bytes input = gs(12, 256);
    // Within the second block: a page that the file still partly holds reads as zeros past its
    // end, and the pages past that are gone.
    for (const off_t keep : {off_t(32 + 600 * 512 + 100), off_t(32 + 1000 * 512)}) {
        File file = file_with(input);
        File sink(std::tmpfile());
        Cutter cutter{fileno(file.get()), keep, sink.get()};
        File out = cutting_output(cutter);
        File err(std::tmpfile());
        auto v = std::make_unique<vintra::Vintra>();
        v->settings = rotate_by(3, 1);
        const int status = vintra::convert_palettes(*v, file.get(), out.get(), err.get());
        out.reset();

        const Bytes left(input.begin(), input.begin() + keep);
        const Conversion expected = convert_streamed(left, rotate_by(3, 1));
        EXPECT_EQ(status, 1) << keep;
        EXPECT_EQ(contents(sink.get()), expected.out) << keep;
        EXPECT_EQ(text(contents(err.get())), expected.err) << keep;
        EXPECT_NE(expected.err.find("the standard input"), std::string::npos) << expected.err;
    }
    struct sigaction after {};
    ASSERT_EQ(::sigaction(SIGBUS, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
