// The SettingsRecord that Value->Color (ormel_05.dat) and Saturation->Color
// (ormel_06.dat) share; each has its own defaults.
#pragma once

#include <stddef.h>

#include "filters/color_target/two_color/two_color.h"
#include "frame/record_fields.h"
#include "platform/win32.h"

struct TwoColorSettings {
    int32_t highLevel;              // strength of the pull toward highColor
    int32_t lowLevel;               // strength of the pull toward lowColor
    COLORREF highColor;             // approached by pixels with a high measure
    COLORREF highCustomColors[16];  // the picker's custom colours for highColor
    COLORREF lowColor;              // approached by pixels with a low measure
    COLORREF lowCustomColors[16];   // the picker's custom colours for lowColor
};
static_assert(sizeof(TwoColorSettings) == 144);
static_assert(offsetof(TwoColorSettings, highLevel) == 0);
static_assert(offsetof(TwoColorSettings, lowLevel) == 4);
static_assert(offsetof(TwoColorSettings, highColor) == 8);
static_assert(offsetof(TwoColorSettings, highCustomColors) == 12);
static_assert(offsetof(TwoColorSettings, lowColor) == 76);
static_assert(offsetof(TwoColorSettings, lowCustomColors) == 80);

// What both kernels' runs read of the record.
inline TwoColorPull TwoColorPullOf(const TwoColorSettings& settings) {
    return {.highLevel = settings.highLevel, .lowLevel = settings.lowLevel, .highColor = settings.highColor,
            .lowColor = settings.lowColor};
}

struct TwoColorDefaults {
    int32_t highLevel;
    int32_t lowLevel;
    COLORREF highColor;
    COLORREF lowColor;
};

struct TwoColorFieldTable {
    RecordField fields[6];
};

constexpr TwoColorFieldTable TwoColorFields(const TwoColorDefaults& d) {
    return {{
        NumberField("highLevel", offsetof(TwoColorSettings, highLevel), 0, 255, d.highLevel,
                    HeldWithin(0, 255)),
        NumberField("lowLevel", offsetof(TwoColorSettings, lowLevel), 0, 255, d.lowLevel,
                    HeldWithin(0, 255)),
        ColorField("highColor", offsetof(TwoColorSettings, highColor), d.highColor, kColorLowBytes),
        CustomColorsField("highCustomColors", offsetof(TwoColorSettings, highCustomColors)),
        ColorField("lowColor", offsetof(TwoColorSettings, lowColor), d.lowColor, kColorLowBytes),
        CustomColorsField("lowCustomColors", offsetof(TwoColorSettings, lowCustomColors)),
    }};
}

// Value->Color: yellow for the bright, red for the dark.
inline constexpr TwoColorFieldTable ValueColorFields = TwoColorFields(
    {.highLevel = 200, .lowLevel = 200, .highColor = 0x0000FFFF, .lowColor = 0x000000FF});
static_assert(FieldsFillRecord(ValueColorFields.fields, sizeof(TwoColorSettings)));

inline constexpr RecordLayout ValueColorLayout =
    LayoutOf("ormel_05.dat", sizeof(TwoColorSettings), ValueColorFields.fields);

// Saturation->Color: orange for the vivid, light yellow for the greys.
inline constexpr TwoColorFieldTable SaturationColorFields = TwoColorFields(
    {.highLevel = 64, .lowLevel = 64, .highColor = 0x000080FF, .lowColor = 0x0080FFFF});
static_assert(FieldsFillRecord(SaturationColorFields.fields, sizeof(TwoColorSettings)));

inline constexpr RecordLayout SaturationColorLayout =
    LayoutOf("ormel_06.dat", sizeof(TwoColorSettings), SaturationColorFields.fields);
