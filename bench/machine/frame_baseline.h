// The baseline the frame's conversions are judged against, shared by the machine's benchmark
// programs (a ratio is taken within one program's run).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "machine/host/machine.h"

namespace machine_bench {

// A frame's worth of pixels copied with the library's memcpy.
inline void memcpy_frame(benchmark::State& state) {
    std::vector<uint32_t> source(std::size_t(machine::screen_width) * machine::screen_height,
                                 0xff123456);
    std::vector<uint32_t> frame(source.size());
    for (auto _ : state) {
        std::memcpy(frame.data(), source.data(), frame.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
}

}  // namespace machine_bench
