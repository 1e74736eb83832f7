// Value->Color (ORMEL_05) as every program that links its kernel sees it:
// the two-colour kernel with the largest channel as the measure.
#pragma once

#include "filters/color_target/two_color/two_color.h"
#include "filters/color_target/two_color/two_color_settings.h"
#include "frame/filter_descriptor.h"

inline void PrepareValueColorFilter(TwoColorRun& run, const TwoColorSettings& settings) {
    PrepareTwoColorRun(run, kMeasureValue, TwoColorPullOf(settings));
}

inline constexpr RowFilter<TwoColorSettings, TwoColorRun, PrepareValueColorFilter,
                           SameForEveryRow<TwoColorRun, TwoColorRow>>
    ValueColorFilter = {
        .layout = &ValueColorLayout,
        .description = "Pulls each pixel toward a high colour by its value (largest channel) and toward a low "
                       "colour by the rest.",
};
