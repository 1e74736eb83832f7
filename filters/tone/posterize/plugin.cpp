#include "filters/tone/posterize/posterize.h"
#include "filters/tone/posterize/posterize_ids.h"
#include "filters/tone/posterize/posterize_settings.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"
#include "frame/settings.h"

static PosterizeSettings Settings;

static PosterizeRun Run;

static void PrepareRun() { PreparePosterizeRun(Run, Settings.levelIndex); }

static void PosterizeRowStep(int32_t, int32_t width, uint8_t* pixels) { PosterizeRow(Run, width, pixels); }

static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(PosterizeFields, "levelIndex"), .barId = POSTERIZE_LEVELS_BAR,
     .readoutId = POSTERIZE_LEVELS_READOUT, .pageDown = 1, .pageUp = 2},
};

static constexpr DialogDescription Dialog = {.scrolls = Scrolls};

constexpr PluginDescription Plugin = {
    .titleLimit = 22,
    .loadSettings = LoadSettings,
    .record = &Settings,
    .layout = &PosterizeLayout,
    .prepareRun = PrepareRun,
    .rowStep = PosterizeRowStep,
    .dialog = &Dialog,
};
