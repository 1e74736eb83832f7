// Posterize's SettingsRecord, as ormel_04.dat stores it.
#pragma once

#include <stddef.h>

#include "filters/tone/posterize/posterize.h"
#include "frame/record_fields.h"

struct PosterizeSettings {
    int32_t levelIndex;  // levels per channel minus 2
    int32_t reserved;
};
static_assert(sizeof(PosterizeSettings) == 8);
static_assert(offsetof(PosterizeSettings, levelIndex) == 0);
static_assert(offsetof(PosterizeSettings, reserved) == 4);

inline constexpr RecordField PosterizeFields[] = {
    // Shown as the number of levels; 2 levels and more run as they stand.
    NumberField("levelIndex", offsetof(PosterizeSettings, levelIndex), 0, 8, 2,
                SaidBeyond(0, kPosterizeMostLevels - 2, "every pixel is written back unchanged"),
                {kReadoutPlusTwo, "levels"}),
    ReservedField("reserved", offsetof(PosterizeSettings, reserved), 4),
};
static_assert(FieldsFillRecord(PosterizeFields, sizeof(PosterizeSettings)));

inline constexpr RecordLayout PosterizeLayout =
    LayoutOf("ormel_04.dat", sizeof(PosterizeSettings), PosterizeFields);
