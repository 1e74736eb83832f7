#include "filters/neighbourhood/softly/softly.h"
#include "filters/neighbourhood/star_dialog.h"
#include "frame/plugin.h"
#include "frame/settings.h"

static StarSettings Settings;

static StarRun Run;

static void PrepareRun() { Run = SoftlyRun(Settings); }

static int32_t Margin() { return Run.margin; }

static void SoftlyRow(const PaddedImage& image, int32_t row, uint8_t* output, void* work) {
    StarRow(Run, image, row, output, work);
}

static constexpr PaddedImageFilter Padded = {
    .margin = Margin,
    .workBytesPerColumn = kStarWorkBytesPerColumn,
    .rowStep = SoftlyRow,
};

constexpr PluginDescription Plugin = {
    .titleLimit = 22,
    .hasOptions = 1,
    .loadSettings = LoadSettings,
    .record = &Settings,
    .layout = &SoftlyLayout,
    .prepareRun = PrepareRun,
    .rowStep = nullptr,
    .dialog = &StarDialog<SoftlyFields>,
    .padded = &Padded,
};
