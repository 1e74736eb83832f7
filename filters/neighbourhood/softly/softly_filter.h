// Softly (ORMEL_08) as every program that links its kernel sees it: the star
// filter that keeps the larger of each pixel and its star mean.
#pragma once

#include "filters/neighbourhood/softly/softly.h"
#include "frame/filter_descriptor.h"

inline void PrepareSoftlyFilter(StarRun& run, const StarSettings& settings) { run = SoftlyRun(settings); }

inline constexpr PaddedFilter<StarSettings, StarRun, PrepareSoftlyFilter, StarRow> SoftlyFilter = {
    .layout = &SoftlyLayout,
    .workBytesPerColumn = kStarWorkBytesPerColumn,
    .description = "The larger of each pixel and the mean of its star-shaped neighbourhood: light colours glow. "
                   "Escape stops it.",
};
