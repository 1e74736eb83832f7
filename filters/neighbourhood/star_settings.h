// The SettingsRecord of a star filter (Dim, Softly): its range and the three
// channel boxes, the same fields in both; the range's bounds are each filter's.
#pragma once

#include <stddef.h>

#include "filters/neighbourhood/star.h"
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

// Any value but 0 checks a channel's box.
inline constexpr DamagedRun kStarEffectRun = SaidBeyond(0, 1, "runs as on");

// A range below 1 runs as 1; a larger one runs when the memory for the
// image with its margins can be had, and one too large to work out never.
inline constexpr DamagedRun kStarRangeRun = {
    1, kLargestStarRange, kBeyondHeld, kBeyondSaid, "the run is refused",
    "runs as it stands where the image with its wider margins fits in memory"};

// The range's readout shows 2 x range - 1, the farthest ring's distance: the
// star's reach.
template <int32_t MaximumRange, int32_t DefaultRange>
inline constexpr RecordField StarFields[] = {
    NumberField("range", offsetof(StarSettings, range), 1, MaximumRange, DefaultRange,
                kStarRangeRun, {kReadoutTwiceMinusOne, "reach"}),
    CheckField("effectRed", offsetof(StarSettings, effectRed), 1, kStarEffectRun),
    CheckField("effectGreen", offsetof(StarSettings, effectGreen), 1, kStarEffectRun),
    CheckField("effectBlue", offsetof(StarSettings, effectBlue), 1, kStarEffectRun),
};
