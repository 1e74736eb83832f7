// Hue->Color's SettingsRecord, as ormel_07.dat stores it.
#pragma once

#include <stddef.h>

#include "frame/record_fields.h"
#include "platform/win32.h"

// Lays out the stored record byte for byte, so member order and widths are the file format: 4 + 4
// + 16 x 4 + 2 + 2 = 76 bytes. The reserved bytes fill what would otherwise be tail padding, and
// the asserts stop the build if an edit moves a member.
struct HueColorSettings {
    int32_t level;              // strength of the final mix
    COLORREF targetColor;       // only its hue is used
    COLORREF customColors[16];  // the colour picker's custom colours
    uint16_t hueMode;           // 0 translate, 1 unite
    uint8_t reserved[2];
};
static_assert(sizeof(HueColorSettings) == 76);
static_assert(offsetof(HueColorSettings, level) == 0);
static_assert(offsetof(HueColorSettings, targetColor) == 4);
static_assert(offsetof(HueColorSettings, customColors) == 8);
static_assert(offsetof(HueColorSettings, hueMode) == 72);
static_assert(offsetof(HueColorSettings, reserved) == 74);

// A label's index is the stored hueMode value, matching kHueTranslate = 0 and kHueUnite = 1, so
// reordering would mislabel existing records.
inline constexpr const char* HueModeLabels[] = {"translate", "unite"};

// Members and entries pair one to one, reserved included, so a new member needs an entry here too.
inline constexpr RecordField HueColorFields[] = {
    NumberField("level", offsetof(HueColorSettings, level), 0, 255, 255, HeldWithin(0, 255)),
    ColorField("targetColor", offsetof(HueColorSettings, targetColor), 0x000080FF, kColorLowBytes),
    CustomColorsField("customColors", offsetof(HueColorSettings, customColors)),
    ChoiceField("hueMode", offsetof(HueColorSettings, hueMode), 2, HueModeLabels, 0,
                SaidBeyond(0, 1, "every pixel keeps its hue")),
    ReservedField("reserved", offsetof(HueColorSettings, reserved), 2),
};
static_assert(FieldsFillRecord(HueColorFields, sizeof(HueColorSettings)));

inline constexpr RecordLayout HueColorLayout =
    LayoutOf("ormel_07.dat", sizeof(HueColorSettings), HueColorFields);
