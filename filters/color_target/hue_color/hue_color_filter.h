// Hue->Color (ORMEL_07) as every program that links its kernel sees it.
#pragma once

#include "filters/color_target/hue_color/hue_color.h"
#include "filters/color_target/hue_color/hue_color_settings.h"
#include "frame/filter_descriptor.h"
#include "frame/processor.h"

inline void PrepareHueColorFilter(HueColorRun& run, const HueColorSettings& settings) {
    // The form is chosen while the run is prepared, since the vector form needs AVX2; both forms
    // give the same bytes, so pixels don't depend on the processor.
    PrepareHueColorRun(run, ProcessorFeaturesNow().avx2, settings.targetColor, settings.hueMode, settings.level);
}

// HueColorRow takes no row position, so it goes in through SameForEveryRow.
inline constexpr RowFilter<HueColorSettings, HueColorRun, PrepareHueColorFilter,
                           SameForEveryRow<HueColorRun, HueColorRow>>
    HueColorFilter = {
        .layout = &HueColorLayout,
        .description = "Gives every pixel the hue of a chosen colour, moved toward it or replaced, keeping "
                       "saturation and brightness.",
};
