// Hi-Light Velto (ORMEL_02) as every program that links its kernel sees it.
#pragma once

#include "filters/tone/hi_light/hi_light.h"
#include "filters/tone/hi_light/hi_light_settings.h"
#include "frame/filter_descriptor.h"

inline void PrepareHiLightFilter(HiLightRun& run, const HiLightSettings& settings) {
    // The callee takes three int32_t strengths in a row, so a swapped pair would still compile:
    // the order is red, green, blue, the reverse of a pixel's bytes.
    PrepareHiLightRun(run, settings.redPlus, settings.greenPlus, settings.bluePlus);
}

// HiLightRow takes no row number, so one prepared run serves every row.
inline constexpr RowFilter<HiLightSettings, HiLightRun, PrepareHiLightFilter, SameForEveryRow<HiLightRun, HiLightRow>>
    HiLightFilter = {
        .layout = &HiLightLayout,
        .description = "Lifts every channel along a highlight curve; Red +, Green + and Blue + (0 to 5, "
                       "standard all 0) strengthen each channel's lift and shift the highlights' colour balance.",
};
