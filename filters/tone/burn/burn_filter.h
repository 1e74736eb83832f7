// Burn (ORMEL_03) as every program that links its kernel sees it.
#pragma once

#include "filters/tone/burn/burn.h"
#include "filters/tone/burn/burn_settings.h"
#include "frame/filter_descriptor.h"

// Hands on burnLevel alone; the run has to be prepared before BurnRow reads its tables.
inline void PrepareBurnFilter(BurnRun& run, const BurnSettings& settings) { PrepareBurnRun(run, settings.burnLevel); }

// BurnRow takes no row number, so one prepared run serves every row.
inline constexpr RowFilter<BurnSettings, BurnRun, PrepareBurnFilter, SameForEveryRow<BurnRun, BurnRow>> BurnFilter = {
    .layout = &BurnLayout,
    .description = "Darkens by the pixel's darkness, balancing a cold (blue) and a warm (red) burn on a scale of "
                   "1 (Cold) to 7 (Warm), standard 4.",
};
