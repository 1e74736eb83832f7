// Burn's SettingsRecord, as ormel_03.dat stores it.
#pragma once

#include <stddef.h>

#include "filters/tone/burn/burn.h"
#include "frame/record_fields.h"

struct BurnSettings {
    int32_t burnLevel;  // 1 coldest .. 7 warmest
    int32_t reserved;
};
static_assert(sizeof(BurnSettings) == 8);
static_assert(offsetof(BurnSettings, burnLevel) == 0);
static_assert(offsetof(BurnSettings, reserved) == 4);

// The default 4 is the balance point, where BurnDivisorsFor counts neither cold nor warm steps.
// The bounds 1 to 7 are narrower than what a run can use: a level of 9 runs as 9, one of 20 as 11.
inline constexpr RecordField BurnFields[] = {
    NumberField("burnLevel", offsetof(BurnSettings, burnLevel), 1, 7, 4,
                HeldWithin(kBurnLevelLowest, kBurnLevelHighest)),
    ReservedField("reserved", offsetof(BurnSettings, reserved), 4),
};
static_assert(FieldsFillRecord(BurnFields, sizeof(BurnSettings)));

inline constexpr RecordLayout BurnLayout =
    LayoutOf("ormel_03.dat", sizeof(BurnSettings), BurnFields);
