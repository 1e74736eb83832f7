// What the processor offers beyond the plain x86 instructions that every
// build runs on: the kernels choose their vector forms from it at run time.
#pragma once

#include <cpuid.h>

struct ProcessorFeatures {
    bool sse2;
    bool ssse3;
    // Also that the system saves the 256-bit registers on a task switch.
    bool avx2;
};

inline ProcessorFeatures ProcessorFeaturesNow() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    // False on a processor without the cpuid instruction or its leaf 1.
    if (!__get_cpuid(1, &a, &b, &c, &d)) return {false, false, false};
    ProcessorFeatures features = {(d & bit_SSE2) != 0, (c & bit_SSSE3) != 0, false};
    if ((c & bit_OSXSAVE) && (c & bit_AVX)) {
        unsigned low = 0, high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        unsigned e = 0;
        // The system keeps the SSE and AVX state (bits 1 and 2).
        if ((low & 6) == 6 && __get_cpuid_count(7, 0, &a, &e, &c, &d)) features.avx2 = (e & bit_AVX2) != 0;
    }
    return features;
}

// A kernel's vector form: compiled for the instruction set named, called only
// where ProcessorFeaturesNow() reports it. The host's stack may be aligned to
// 4 bytes only (32-bit Windows), so the form aligns its own.
#define ORMEL_VECTOR_FORM(isa) __attribute__((target(isa), force_align_arg_pointer))
