// The host processor's vector extensions, by which the fills, the block copies and the
// conversion to pixels choose their widest routine. SSE2 is always there on x86-64.
#pragma once

#if defined(__x86_64__)
#if defined(__clang__)
// The C library's header is C; GCC's C++ knows C's _Bool, clang's does not.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif

namespace machine {

struct HostFeatures {
    bool clmul = false;  // carry-less multiplies of 64 bits
    bool ssse3 = false;
    bool avx2 = false;
    bool avx512f = false;
    bool avx512vbmi = false;   // with avx512bw: byte permutes across a whole vector
    bool avx512clmul = false;  // carry-less multiplies across a whole vector
};

// Read on the first call, which may come before main, from what the C library found before
// the program's first instruction: asking the processor again costs microseconds a question on
// a virtual machine. "Active" counts wide registers only where the system saves them.
inline const HostFeatures& host_features() {
    static const HostFeatures features = [] {
        HostFeatures f;
#if defined(__x86_64__)
        f.clmul = CPU_FEATURE_ACTIVE(PCLMULQDQ);
        f.ssse3 = CPU_FEATURE_ACTIVE(SSSE3);
        f.avx2 = CPU_FEATURE_ACTIVE(AVX2);
        f.avx512f = CPU_FEATURE_ACTIVE(AVX512F);
        f.avx512vbmi = f.avx512f && CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512_VBMI);
        f.avx512clmul = f.avx512f && CPU_FEATURE_ACTIVE(VPCLMULQDQ);
#endif
        return f;
    }();
    return features;
}

}  // namespace machine
