/*
 * Works out a file's layout, whole records and left-over bytes from its size and header, without
 * looking into a record. identify rests on describe and turns down a headerless file that has
 * bytes left over.
 */
#include "kcf/shape.h"

#include <algorithm>

namespace kcf {

bool Shape::sound() const {
    return format && (format->bits == 12 || format->bits == 24) && format->colors > 0;
}

Shape describe(std::span<const uint8_t> bytes, uint16_t headerless_limit) {
    Shape shape;
    if (bytes.size() >= kcf_magic.size() &&
        std::equal(kcf_magic.begin(), kcf_magic.end(), bytes.begin())) {
        shape.kind = FileKind::kissgs;
        if (bytes.size() >= header_size)
            shape.format = parse_kcf_header(bytes.first<header_size>());
        // The min keeps this subtraction from wrapping when the bytes end inside the header; the
        // body is then 0.
        const std::size_t body = bytes.size() - std::min<std::size_t>(bytes.size(), header_size);
        // A record of no bytes holds nothing: the body is all left over.
        const uint32_t length = shape.format ? shape.format->record_size() : 0;
        if (length > 0)
            shape.records = uint32_t(std::min<std::size_t>(body / length, shape.format->palettes));
        // With 48-byte records, a count of 5 and a body of 100 bytes, 2 records fit and 4 bytes
        // are left over.
        shape.left_over = body - std::size_t(shape.records) * length;
        return shape;
    }
    shape.records = headerless_palettes(headerless_limit, bytes.size());
    shape.left_over = bytes.size() - std::size_t(shape.records) * old_layout.record_size();
    if (shape.records == 0) return shape;
    shape.kind = FileKind::headerless;
    shape.format = old_layout;
    shape.format->palettes = uint16_t(shape.records);
    return shape;
}

FileKind identify(std::span<const uint8_t> head, uint16_t headerless_limit) {
    const Shape shape = describe(head, headerless_limit);
    if (shape.kind == FileKind::headerless && shape.left_over != 0) return FileKind::not_kcf;
    return shape.kind;
}

}  // namespace kcf
