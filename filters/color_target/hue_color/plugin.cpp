#include "filters/color_target/hue_color/hue_color.h"
#include "filters/color_target/hue_color/hue_color_ids.h"
#include "filters/color_target/hue_color/hue_color_settings.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"
#include "frame/processor.h"
#include "frame/settings.h"

static HueColorSettings Settings;

static HueColorRun Run;

static void PrepareRun() {
    PrepareHueColorRun(Run, ProcessorFeaturesNow().avx2, Settings.targetColor, Settings.hueMode, Settings.level);
}

static void HueColorRowStep(int32_t, int32_t width, uint8_t* pixels) { HueColorRow(Run, width, pixels); }

static constexpr RadioGroup RadioGroups[] = {
    {.field = FieldNamed(HueColorFields, "hueMode"), .firstId = HUE_COLOR_TRANSLATE},
};

static constexpr ColorBinding Colors[] = {
    {.color = FieldNamed(HueColorFields, "targetColor"),
     .customColors = FieldNamed(HueColorFields, "customColors"), .swatchId = HUE_COLOR_SWATCH,
     .redId = HUE_COLOR_RED, .greenId = HUE_COLOR_GREEN, .blueId = HUE_COLOR_BLUE,
     .buttonId = HUE_COLOR_SELECT},
};

static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(HueColorFields, "level"), .barId = HUE_COLOR_LEVEL_BAR,
     .readoutId = HUE_COLOR_LEVEL_READOUT, .pageDown = 10, .pageUp = 10},
};

static constexpr DialogDescription Dialog = {
    .colors = Colors,
    .radioGroups = RadioGroups,
    .scrolls = Scrolls,
};

constexpr PluginDescription Plugin = {
    .titleLimit = 22,
    .loadSettings = LoadSettings,
    .record = &Settings,
    .layout = &HueColorLayout,
    .prepareRun = PrepareRun,
    .rowStep = HueColorRowStep,
    .dialog = &Dialog,
};
