#include "filters/tone/hi_light/hi_light.h"
#include "filters/tone/hi_light/hi_light_ids.h"
#include "filters/tone/hi_light/hi_light_settings.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"
#include "frame/settings.h"

static HiLightSettings Settings;

static HiLightRun Run;

static void PrepareRun() {
    PrepareHiLightRun(Run, Settings.redPlus, Settings.greenPlus, Settings.bluePlus);
}

static void HiLightRowStep(int32_t, int32_t width, uint8_t* pixels) { HiLightRow(Run, width, pixels); }

// Routed in this order: red, green, blue.
static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(HiLightFields, "redPlus"), .barId = HI_LIGHT_RED_BAR,
     .readoutId = HI_LIGHT_RED_READOUT, .pageDown = 1, .pageUp = 1},
    {.field = FieldNamed(HiLightFields, "greenPlus"), .barId = HI_LIGHT_GREEN_BAR,
     .readoutId = HI_LIGHT_GREEN_READOUT, .pageDown = 1, .pageUp = 1},
    {.field = FieldNamed(HiLightFields, "bluePlus"), .barId = HI_LIGHT_BLUE_BAR,
     .readoutId = HI_LIGHT_BLUE_READOUT, .pageDown = 1, .pageUp = 1},
};

static constexpr DialogDescription Dialog = {.scrolls = Scrolls};

constexpr PluginDescription Plugin = {
    .titleLimit = 22,
    .loadSettings = LoadSettings,
    .record = &Settings,
    .layout = &HiLightLayout,
    .prepareRun = PrepareRun,
    .rowStep = HiLightRowStep,
    .dialog = &Dialog,
};
