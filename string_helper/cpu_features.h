// What the processor runs beyond the x86-64 baseline, asked at run time, for
// the code paths that have a wider form. CORVANT_CPU_AVX2 is defined where
// such a form can be compiled (x86-64 with GCC, Clang or MSVC); functions
// that use AVX2 intrinsics carry CORVANT_TARGET_AVX2 and are called only
// when cpuHasAvx2().
#ifndef CORVANT_STRING_HELPER_CPU_FEATURES_H
#define CORVANT_STRING_HELPER_CPU_FEATURES_H

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define CORVANT_CPU_AVX2 1
#define CORVANT_TARGET_AVX2 __attribute__((target("avx2,bmi")))
#include <immintrin.h>
#elif defined(_M_X64) && defined(_MSC_VER)
#define CORVANT_CPU_AVX2 1
#define CORVANT_TARGET_AVX2
#include <intrin.h>
#endif

// A function inlined wherever it is called (the wide loops need their steps
// inlined into the function that carries the target).
#if defined(__GNUC__) || defined(__clang__)
#define CORVANT_ALWAYS_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define CORVANT_ALWAYS_INLINE __forceinline
#else
#define CORVANT_ALWAYS_INLINE inline
#endif

namespace CorvantSpace {
namespace internal {

#if defined(CORVANT_CPU_AVX2)

// Whether AVX2 and BMI1 instructions run here, the system saving the 256-bit
// registers included.
inline bool cpuHasAvx2() {
  static const bool has = [] {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
#else
    int r[4];
    __cpuid(r, 0);
    if (r[0] < 7) return false;
    __cpuid(r, 1);
    const bool osSaves = (r[2] & (1 << 27)) != 0, avx = (r[2] & (1 << 28)) != 0;
    if (!osSaves || !avx || (_xgetbv(0) & 6u) != 6u) return false;  // XMM and YMM state
    __cpuidex(r, 7, 0);
    return (r[1] & (1 << 5)) != 0 && (r[1] & (1 << 3)) != 0;  // AVX2, BMI1
#endif
  }();
  return has;
}

#else

inline bool cpuHasAvx2() { return false; }

#endif

}  // namespace internal
}  // namespace CorvantSpace

#endif  // CORVANT_STRING_HELPER_CPU_FEATURES_H
