// Block copies between the interleaved planes and bytes held plane by plane, as the backing
// store saves and restores areas of the screen.
#pragma once

#include <cstdint>

#include "machine/chips/planes.h"

namespace machine {

// `rows` rows of `count` offsets from `offset` on, a row 80 offsets below the one before; the
// host side holds them row after row, each row's four planes one after another. A row that runs
// past the end of the plane goes on at its start.
void copy_area_out(const Planes& planes, uint32_t offset, uint32_t count, uint32_t rows,
                   uint8_t* dst);
void copy_area_in(Planes& planes, uint32_t offset, uint32_t count, uint32_t rows,
                  const uint8_t* src);

}  // namespace machine
