// The SettingsRecord of a star filter (Dim, Softly): its range and the three
// channel boxes, the same fields in both; the range's bounds are each filter's.
#pragma once

#include <stddef.h>

#include "frame/record_fields.h"

struct StarSettings {
    int32_t range;  // n: the star reaches 2n - 1 pixels from its centre
    int32_t effectRed;
    int32_t effectGreen;
    int32_t effectBlue;
};
static_assert(sizeof(StarSettings) == 16);
static_assert(offsetof(StarSettings, range) == 0);
static_assert(offsetof(StarSettings, effectRed) == 4);
static_assert(offsetof(StarSettings, effectGreen) == 8);
static_assert(offsetof(StarSettings, effectBlue) == 12);

// The range's readout shows 2 x range - 1, the farthest ring's distance.
template <int32_t MaximumRange, int32_t DefaultRange>
inline constexpr RecordField StarFields[] = {
    NumberField("range", offsetof(StarSettings, range), 1, MaximumRange, DefaultRange,
                kReadoutTwiceMinusOne),
    CheckField("effectRed", offsetof(StarSettings, effectRed), 1),
    CheckField("effectGreen", offsetof(StarSettings, effectGreen), 1),
    CheckField("effectBlue", offsetof(StarSettings, effectBlue), 1),
};
