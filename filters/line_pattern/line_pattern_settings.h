// Line Pattern's SettingsRecord, as ormel_10.dat stores it.
#pragma once

#include <stddef.h>

#include "frame/record_fields.h"
#include "platform/win32.h"

struct LinePatternSettings {
    int32_t spacingA;           // set A: lines every spacingA x scale values of L; 0 off
    int32_t spacingB;           // the same for set B
    int32_t scale;              // multiplier of both spacings, line thickness minus one
    int32_t draw30;             // each family on when exactly 1
    int32_t draw60;
    int32_t draw120;
    int32_t draw150;
    COLORREF paintColor;        // colour of the paint method
    COLORREF customColors[16];  // the colour picker's custom colours
    uint16_t method;            // 0 darken, 1 lighten, 2 invert, 3 paint
    uint8_t padding[2];
};
static_assert(sizeof(LinePatternSettings) == 100);
static_assert(offsetof(LinePatternSettings, spacingA) == 0);
static_assert(offsetof(LinePatternSettings, spacingB) == 4);
static_assert(offsetof(LinePatternSettings, scale) == 8);
static_assert(offsetof(LinePatternSettings, draw30) == 12);
static_assert(offsetof(LinePatternSettings, draw60) == 16);
static_assert(offsetof(LinePatternSettings, draw120) == 20);
static_assert(offsetof(LinePatternSettings, draw150) == 24);
static_assert(offsetof(LinePatternSettings, paintColor) == 28);
static_assert(offsetof(LinePatternSettings, customColors) == 32);
static_assert(offsetof(LinePatternSettings, method) == 96);
static_assert(offsetof(LinePatternSettings, padding) == 98);

inline constexpr const char* LineMethodLabels[] = {"Black", "White", "Reverse", "Color"};

// Spacings and scales run as they stand from `lowest` up; below, what `off`
// says is off.
constexpr DamagedRun OffBelow(int32_t lowest, const char* off) {
    return {lowest, INT32_MAX, kBeyondSaid, kBeyondHeld, off, nullptr};
}

// A family is drawn only when its field holds exactly 1.
inline constexpr DamagedRun kFamilyRun = SaidBeyond(0, 1, "runs as off");

inline constexpr RecordField LinePatternFields[] = {
    NumberField("spacingA", offsetof(LinePatternSettings, spacingA), 0, 50, 8,
                OffBelow(0, "set A is off")),
    NumberField("spacingB", offsetof(LinePatternSettings, spacingB), 0, 50, 28,
                OffBelow(0, "set B is off")),
    NumberField("scale", offsetof(LinePatternSettings, scale), 1, 8, 1,
                OffBelow(1, "both sets are off")),
    CheckField("draw30", offsetof(LinePatternSettings, draw30), 1, kFamilyRun),
    CheckField("draw60", offsetof(LinePatternSettings, draw60), 1, kFamilyRun),
    CheckField("draw120", offsetof(LinePatternSettings, draw120), 0, kFamilyRun),
    CheckField("draw150", offsetof(LinePatternSettings, draw150), 0, kFamilyRun),
    ColorField("paintColor", offsetof(LinePatternSettings, paintColor), 0x0096FFB4, kColorLowBytes),
    CustomColorsField("customColors", offsetof(LinePatternSettings, customColors)),
    ChoiceField("method", offsetof(LinePatternSettings, method), 2, LineMethodLabels, 0,
                SaidBeyond(0, 3, "the pixels on the lines stay as they are")),
    ReservedField("padding", offsetof(LinePatternSettings, padding), 2),
};
static_assert(FieldsFillRecord(LinePatternFields, sizeof(LinePatternSettings)));

inline constexpr RecordLayout LinePatternLayout =
    LayoutOf("ormel_10.dat", sizeof(LinePatternSettings), LinePatternFields);
