#include "host/commands/floating_point.h"

namespace {

// x87: exception masks in bits 0-5, rounding in bits 10-11 (2: up).
constexpr uint16_t kX87Masks = 0x003F, kX87Rounding = 0x0C00, kX87RoundUp = 0x0800;
// SSE: exception flags in bits 0-5, masks in bits 7-12, rounding in bits
// 13-14 (2: up).
constexpr uint32_t kSseFlags = 0x003F, kSseMasks = 0x1F80, kSseRounding = 0x6000, kSseRoundUp = 0x4000;

FloatingPointControl CurrentControl() {
    FloatingPointControl control;
    asm volatile("fnstcw %0" : "=m"(control.x87));
    asm volatile("stmxcsr %0" : "=m"(control.mxcsr));
    return control;
}

// Pending exceptions are cleared first: unmasked, they would fault at the
// next floating-point instruction, whoever runs it.
void SetControl(const FloatingPointControl& control) {
    const uint32_t mxcsr = control.mxcsr & ~kSseFlags;
    asm volatile("fnclex\n\tfldcw %0" : : "m"(control.x87));
    asm volatile("ldmxcsr %0" : : "m"(mxcsr));
}

}  // namespace

FloatingPointControl MakeFloatingPointHostile() {
    const FloatingPointControl before = CurrentControl();
    SetControl({uint16_t((before.x87 & ~(kX87Masks | kX87Rounding)) | kX87RoundUp),
                (before.mxcsr & ~(kSseMasks | kSseRounding)) | kSseRoundUp});
    return before;
}

void RestoreFloatingPoint(const FloatingPointControl& control) { SetControl(control); }
