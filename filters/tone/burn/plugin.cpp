#include "filters/tone/burn/burn.h"
#include "filters/tone/burn/burn_ids.h"
#include "filters/tone/burn/burn_settings.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"
#include "frame/settings.h"

static BurnSettings Settings;

static BurnRun Run;

static void PrepareRun() { PrepareBurnRun(Run, Settings.burnLevel); }

static void BurnRowStep(int32_t, int32_t width, uint8_t* pixels) { BurnRow(Run, width, pixels); }

static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(BurnFields, "burnLevel"), .barId = BURN_LEVEL_BAR,
     .readoutId = BURN_LEVEL_READOUT, .pageDown = 1, .pageUp = 1},
};

static constexpr DialogDescription Dialog = {.scrolls = Scrolls};

constexpr PluginDescription Plugin = {
    .titleLimit = 22,
    .loadSettings = LoadSettings,
    .record = &Settings,
    .layout = &BurnLayout,
    .prepareRun = PrepareRun,
    .rowStep = BurnRowStep,
    .dialog = &Dialog,
};
