/*
 * Keeps one run for the whole module, so PrepareStarRun must come before Margin and StarRowStep,
 * which read what it derived from the record.
 */
#include "filters/neighbourhood/star_plugin.h"

StarSettings StarRecord;

static StarRun Run;

void PrepareStarRun() { Run = StarRunOf(StarRecord); }

static int32_t Margin() { return Run.margin; }

static void StarRowStep(const PaddedImage& image, int32_t row, uint8_t* output, void* work) {
    StarRow(Run, image, row, output, work);
}

constexpr PaddedImageFilter StarPadded = {
    .margin = Margin,
    .workBytesPerColumn = kStarWorkBytesPerColumn,
    .rowStep = StarRowStep,
};
