// The floating-point state a plug-in runs under. A paint program may unmask
// the floating-point exceptions or change the rounding; the host can do the
// same, to show that no plug-in depends on that state.
#pragma once

#include <stdint.h>

// The x87 control word and the SSE control and status register.
struct FloatingPointControl {
    uint16_t x87;
    uint32_t mxcsr;
};

// Unmasks every floating-point exception and rounds toward +infinity, on the
// x87 unit and in SSE alike; returns the state it replaced.
FloatingPointControl MakeFloatingPointHostile();

// Puts back a state that MakeFloatingPointHostile returned, its pending
// exceptions cleared.
void RestoreFloatingPoint(const FloatingPointControl& control);
