// The vector extensions read straight from the processor agree with the compiler's own
// detection, which also asks whether the system saves the wide registers.
#include "machine/chips/host_features.h"

#include <gtest/gtest.h>

namespace machine {
namespace {

#if defined(__x86_64__)
TEST(HostFeatures, AgreeWithTheCompilersDetection) {
    __builtin_cpu_init();
    const HostFeatures& features = host_features();
    EXPECT_EQ(features.ssse3, bool(__builtin_cpu_supports("ssse3")));
    EXPECT_EQ(features.avx2, bool(__builtin_cpu_supports("avx2")));
    EXPECT_EQ(features.avx512f, bool(__builtin_cpu_supports("avx512f")));
    EXPECT_EQ(features.avx512vbmi,
              __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"));
}
#endif

}  // namespace
}  // namespace machine
