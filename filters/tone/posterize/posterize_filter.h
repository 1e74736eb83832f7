// Posterize (ORMEL_04) as every program that links its kernel sees it.
#pragma once

#include "filters/tone/posterize/posterize.h"
#include "filters/tone/posterize/posterize_settings.h"
#include "frame/filter_descriptor.h"

// Passes on the stored index, not the level count: the default record's 2 means 4 levels. The
// reserved field never reaches the run.
inline void PreparePosterizeFilter(PosterizeRun& run, const PosterizeSettings& settings) {
    PreparePosterizeRun(run, settings.levelIndex);
}

// The adapter drops the row number, which PosterizeRow does not take.
inline constexpr RowFilter<PosterizeSettings, PosterizeRun, PreparePosterizeFilter,
                           SameForEveryRow<PosterizeRun, PosterizeRow>>
    PosterizeFilter = {
        .layout = &PosterizeLayout,
        .description = "Reduces each channel to 2 to 10 levels.",
};
