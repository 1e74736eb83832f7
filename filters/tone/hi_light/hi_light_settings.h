// Hi-Light's SettingsRecord, as ormel_02.dat stores it.
#pragma once

#include <stddef.h>

#include "filters/tone/hi_light/hi_light.h"
#include "frame/record_fields.h"

// The asserts below pin size and offsets because the struct mirrors the stored record byte for
// byte.
struct HiLightSettings {
    int32_t redPlus;
    int32_t greenPlus;
    int32_t bluePlus;
};
static_assert(sizeof(HiLightSettings) == 12);
static_assert(offsetof(HiLightSettings, redPlus) == 0);
static_assert(offsetof(HiLightSettings, greenPlus) == 4);
static_assert(offsetof(HiLightSettings, bluePlus) == 8);

// At 12 the base divisor is still 255 - 240 = 15, while 13 would give -5. A negative strength
// enlarges it: at -5 it is 355, so a channel of 128 gains 128 x 127 / 355 = 45 instead of the 63
// it gains at 0.
inline constexpr DamagedRun HiLightStrengthRun = {
    INT32_MIN, kHiLightStrengthHighest, kBeyondHeld, kBeyondHeld, nullptr,
    "runs as it stands: below 0, less lift than at 0, down to none"};

inline constexpr RecordField HiLightFields[] = {
    NumberField("redPlus", offsetof(HiLightSettings, redPlus), 0, 5, 0, HiLightStrengthRun),
    NumberField("greenPlus", offsetof(HiLightSettings, greenPlus), 0, 5, 0, HiLightStrengthRun),
    NumberField("bluePlus", offsetof(HiLightSettings, bluePlus), 0, 5, 0, HiLightStrengthRun),
};
static_assert(FieldsFillRecord(HiLightFields, sizeof(HiLightSettings)));

inline constexpr RecordLayout HiLightLayout =
    LayoutOf("ormel_02.dat", sizeof(HiLightSettings), HiLightFields);
