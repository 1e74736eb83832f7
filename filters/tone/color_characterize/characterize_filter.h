// Color Characterize (ORMEL_01) as every program that links its kernel sees it.
#pragma once

#include "filters/tone/color_characterize/characterize.h"
#include "frame/filter_descriptor.h"

inline void PrepareCharacterizeFilter(CharacterizeRun& run, const NoSettings&) { PrepareCharacterizeRun(run); }

inline constexpr RowFilter<NoSettings, CharacterizeRun, PrepareCharacterizeFilter,
                           SameForEveryRow<CharacterizeRun, CharacterizeRow>>
    ColorCharacterizeFilter = {
        .layout = nullptr,
        .description = "Pushes each channel away from the pixel's mean, greys away from 127. No options.",
};
