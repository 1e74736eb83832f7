// Saturation->Color (ORMEL_06) as every program that links its kernel sees
// it: the two-colour kernel with the spread of the channels as the measure.
#pragma once

#include "filters/color_target/two_color/two_color.h"
#include "filters/color_target/two_color/two_color_settings.h"
#include "frame/filter_descriptor.h"

inline void PrepareSaturationColorFilter(TwoColorRun& run, const TwoColorSettings& settings) {
    PrepareTwoColorRun(run, kMeasureSpread, TwoColorPullOf(settings));
}

inline constexpr RowFilter<TwoColorSettings, TwoColorRun, PrepareSaturationColorFilter,
                           SameForEveryRow<TwoColorRun, TwoColorRow>>
    SaturationColorFilter = {
        .layout = &SaturationColorLayout,
        .description = "Pulls each pixel toward a high colour by the spread of its channels (largest minus "
                       "smallest) and toward a low colour by the rest.",
};
