// The host processor's vector extensions, by which the fills, the block copies and the
// conversion to pixels choose their widest routine. SSE2 is always there on x86-64.
#pragma once

namespace machine {

struct HostFeatures {
    bool ssse3 = false;
    bool avx2 = false;
    bool avx512f = false;
    bool avx512vbmi = false;  // with avx512bw: byte permutes across a whole vector
};

// Read on the first call, which may come before main.
inline const HostFeatures& host_features() {
    static const HostFeatures features = [] {
        HostFeatures f;
#if defined(__x86_64__)
        __builtin_cpu_init();
        f.ssse3 = __builtin_cpu_supports("ssse3");
        f.avx2 = __builtin_cpu_supports("avx2");
        f.avx512f = __builtin_cpu_supports("avx512f");
        f.avx512vbmi = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
#endif
        return f;
    }();
    return features;
}

}  // namespace machine
