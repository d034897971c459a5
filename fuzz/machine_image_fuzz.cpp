// The machine image loader over any bytes. Each input is tried as it stands and once more with
// its last four bytes replaced by the right checksum, so that mutations reach the fields behind
// the checksum test instead of stopping at it. It is tried a third time as edits to a whole
// image, so that the fields of a sound image are reached however large it is: its first byte
// chooses the image (a 256-colour machine with a record of a doll on its screen and the driver's
// 256-colour form, a 16-colour machine, or the same as an image of version 1), each following
// four bytes an edit (below), and the checksum is made right. An image that loads is written
// again, and that must load and write the same bytes.
#include <zlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "machine/chips/packed.h"
#include "machine/chips/ports.h"
#include "machine/host/hue98_driver.h"
#include "machine/host/machine.h"
#include "machine/host/state.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Small, so that an image is mostly its screens, but room enough for the program's block.
constexpr int memory_kb = 80;

machine::Config quiet() {
    machine::Config config;
    config.virtual_clock = true;
    config.memory_kb = memory_kb;
    return config;
}

Bytes read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void set_checksum(Bytes& b) {
    if (b.size() < 4) return;
    const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), b.data(), uInt(b.size() - 4)));
    for (int i = 0; i < 4; ++i) b[b.size() - 4 + i] = uint8_t(crc >> (8 * i));
}

// Where the fields lie in an image: the header, the registers after the planes, the fields of
// version 2 after the memory, and the record at the end of the packed screen.
struct Image {
    Bytes bytes;
    std::array<std::size_t, 4> anchors{};
};

Image image_of(machine::Machine& m, uint32_t version) {
    const std::string path = (fuzz::scratch_dir() / "base.img").string();
    std::string error;
    if (!m.save_image(path, error)) std::abort();
    Image image{read_all(path)};
    const std::size_t registers = 20 + 4 * std::size_t(machine::plane_bytes);
    const std::size_t memory_end = registers + 6 + 49 + 141 + 2 + memory_kb * 1024;
    image.anchors = {0, registers, memory_end, memory_end + 768 + 4 + 1 + machine::packed_bytes};
    if (version == 1) {
        image.bytes.resize(memory_end + 4);
        image.bytes[8] = 1;
        set_checksum(image.bytes);
        image.anchors[2] = image.anchors[3] = memory_end;
    }
    return image;
}

const std::array<Image, 3>& bases() {
    static const std::array<Image, 3> images = [] {
        machine::Machine m(quiet());
        std::string error;
        m.outp(machine::port_palette_index, 5);
        m.outp(machine::port_palette_red, 9);
        const Image sixteen = image_of(m, 2);
        const Image old = image_of(m, 1);
        m.outp(machine::port_mode_flip_flop_2, 0x07);
        m.outp(machine::port_mode_flip_flop_2, 0x21);
        m.outp(machine::port_palette_index, 200);
        m.outp(machine::port_palette_blue, 0xfe);
        m.memory_write(machine::register_bank_b0, 7);
        m.memory_write(machine::register_linear_window, 1);
        for (uint32_t i = 0; i < machine::packed_bytes; i += 641)
            m.memory_write(machine::linear_window + i, uint8_t(i));
        machine::Hue98 driver;
        driver.palette256.emplace();
        if (machine::install_hue98(m, driver, error).is_null()) std::abort();
        m.state().screen_shows = {machine::ScreenShows::Kind::doll,
                                  "/dolls/doll.cnf",
                                  1,
                                  {{"a.kcf", 0, 16}, {"b.kcf", 16, 15}, {"c.kcf", 0, 0}},
                                  {{"a warning"}, 2}};
        return std::array<Image, 3>{image_of(m, 2), sixteen, old};
    }();
    return images;
}

// Loads the bytes; an image that loads must come back whole through a write and a load.
void load(const uint8_t* data, std::size_t size) {
    machine::Machine m(quiet());
    std::string error;
    if (!m.load_image(fuzz::write_file("machine.img", data, size), error)) return;
    const std::string again = (fuzz::scratch_dir() / "again.img").string();
    const std::string third = (fuzz::scratch_dir() / "third.img").string();
    machine::Machine reloaded(quiet());
    if (!m.save_image(again, error) || !reloaded.load_image(again, error) ||
        !reloaded.save_image(third, error) || read_all(again) != read_all(third))
        std::abort();
}

// An edit of four bytes: `what` chooses an anchor (what % 4) and adds `at` to it, to set the
// byte there to `value`; what 4 cuts the image `at` bytes before its end, what 5 adds `at`
// bytes of `value` to it.
void edit(Image& image, uint8_t what, uint16_t at, uint8_t value) {
    Bytes& b = image.bytes;
    if (what % 8 == 4) {
        b.resize(b.size() - std::min<std::size_t>(at, b.size()));
    } else if (what % 8 == 5) {
        b.insert(b.end(), at, value);
    } else if (!b.empty()) {
        b[(image.anchors[what % 4] + at) % b.size()] = value;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    load(data, size);
    if (size < 4) return 0;
    std::vector<uint8_t> fixed(data, data + size);
    set_checksum(fixed);
    load(fixed.data(), fixed.size());

    Image image = bases()[data[0] % 3];
    for (std::size_t i = 1; i + 4 <= size; i += 4)
        edit(image, data[i], uint16_t(data[i + 1] | data[i + 2] << 8), data[i + 3]);
    set_checksum(image.bytes);
    load(image.bytes.data(), image.bytes.size());
    return 0;
}
