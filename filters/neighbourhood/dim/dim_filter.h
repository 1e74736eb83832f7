// Dim (ORMEL_09) as every program that links its kernel sees it: the star
// filter that keeps the smaller of each pixel and its star mean.
#pragma once

#include "filters/neighbourhood/dim/dim.h"
#include "frame/filter_descriptor.h"

inline void PrepareDimFilter(StarRun& run, const StarSettings& settings) { run = DimRun(settings); }

inline constexpr PaddedFilter<StarSettings, StarRun, PrepareDimFilter, StarRow> DimFilter = {
    .layout = &DimLayout,
    .workBytesPerColumn = kStarWorkBytesPerColumn,
    .description = "The smaller of each pixel and the mean of its star-shaped neighbourhood: dark colours bleed. "
                   "Escape stops it.",
};
