#include "filters/neighbourhood/dim/dim.h"
#include "filters/neighbourhood/star_dialog.h"
#include "frame/plugin.h"
#include "frame/settings.h"

static StarSettings Settings;

static StarRun Run;

static void PrepareRun() { Run = DimRun(Settings); }

static int32_t Margin() { return Run.margin; }

static void DimRow(const PaddedImage& image, int32_t row, uint8_t* output, void* work) {
    StarRow(Run, image, row, output, work);
}

static constexpr PaddedImageFilter Padded = {
    .margin = Margin,
    .workBytesPerColumn = kStarWorkBytesPerColumn,
    .rowStep = DimRow,
};

constexpr PluginDescription Plugin = {
    .titleLimit = 20,
    .hasOptions = 1,
    .loadSettings = LoadSettings,
    .record = &Settings,
    .layout = &DimLayout,
    .prepareRun = PrepareRun,
    .rowStep = nullptr,
    .dialog = &StarDialog<DimFields>,
    .padded = &Padded,
};
