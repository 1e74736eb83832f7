#include <stddef.h>

#include "filters/color_target/hue_color/hue_color.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"
#include "frame/settings.h"

struct HueColorSettings {
    int32_t level;             // strength of the final mix, 0..255
    COLORREF targetColor;      // only its hue is used
    COLORREF customColors[16]; // the colour picker's custom colours
    uint16_t hueMode;          // 0 translate, 1 unite
    uint8_t reserved[2];       // never read or set; saved as it stands
};
static_assert(sizeof(HueColorSettings) == 76);
static_assert(offsetof(HueColorSettings, level) == 0);
static_assert(offsetof(HueColorSettings, targetColor) == 4);
static_assert(offsetof(HueColorSettings, customColors) == 8);
static_assert(offsetof(HueColorSettings, hueMode) == 72);
static_assert(offsetof(HueColorSettings, reserved) == 74);

static HueColorSettings Settings;

static HueColorRun Run;

static void ApplyDefaults() {
    Settings.level = 255;
    Settings.targetColor = 0x000080FF;
    for (COLORREF& custom : Settings.customColors) custom = 0x00808080;
    Settings.hueMode = kHueTranslate;
}

static void PrepareRun() {
    PrepareHueColorRun(Run, Settings.targetColor, Settings.hueMode, Settings.level);
}

static void HueColorRowStep(int32_t, int32_t width, uint8_t* pixels) { HueColorRow(Run, width, pixels); }

static const RadioGroup RadioGroups[] = {
    {.field = &Settings.hueMode, .fieldBytes = 2, .firstId = 1005, .lastId = 1006},
};

static const ColorBinding Colors[] = {
    {.color = &Settings.targetColor, .customColors = Settings.customColors, .swatchId = 1021,
     .redId = 1013, .greenId = 1014, .blueId = 1007, .buttonId = 1015, .selectGroup = -1,
     .selectIndex = 0},
};

static const ScrollBinding Scrolls[] = {
    {.value = &Settings.level, .barId = 1009, .readoutId = 1010, .minimum = 0, .maximum = 255,
     .pageDown = 10, .pageUp = 10, .readoutForm = kReadoutValue},
};

static const DialogDescription Dialog = {
    .colors = Colors, .colorCount = 1,
    .radioGroups = RadioGroups, .radioGroupCount = 1,
    .checkBoxes = nullptr, .checkBoxCount = 0,
    .scrolls = Scrolls, .scrollCount = 1,
};

constexpr PluginDescription Plugin = {
    .titleLimit = 22,
    .hasOptions = 1,
    .settingsFileName = "ormel_07.dat",
    .loadSettings = LoadSettings,
    .record = &Settings,
    .recordSize = sizeof Settings,
    .applyDefaults = ApplyDefaults,
    .prepareRun = PrepareRun,
    .rowStep = HueColorRowStep,
    .dialog = &Dialog,
};
