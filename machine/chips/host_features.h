// The host processor's vector extensions, by which the fills, the block copies and the
// conversion to pixels choose their widest routine. SSE2 is always there on x86-64.
#pragma once

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace machine {

struct HostFeatures {
    bool ssse3 = false;
    bool avx2 = false;
    bool avx512f = false;
    bool avx512vbmi = false;  // with avx512bw: byte permutes across a whole vector
};

// Read on the first call, which may come before main. The two leaves are asked directly: the
// compiler's own detection asks every leaf at every program's start, and on a virtual machine
// each question is slow.
inline const HostFeatures& host_features() {
    static const HostFeatures features = [] {
        HostFeatures f;
#if defined(__x86_64__)
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
        f.ssse3 = c & bit_SSSE3;
        // Wide registers count only when the system saves them on a switch.
        if (!(c & bit_OSXSAVE)) return f;
        unsigned saved_low = 0, saved_high = 0;
        __asm__("xgetbv" : "=a"(saved_low), "=d"(saved_high) : "c"(0));
        const bool ymm = (saved_low & 0x06) == 0x06;
        const bool zmm = (saved_low & 0xe6) == 0xe6;
        if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return f;
        f.avx2 = ymm && (b & bit_AVX2);
        f.avx512f = zmm && (b & bit_AVX512F);
        f.avx512vbmi = f.avx512f && (b & bit_AVX512BW) && (c & bit_AVX512VBMI);
#endif
        return f;
    }();
    return features;
}

}  // namespace machine
