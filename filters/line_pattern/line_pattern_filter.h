// Line Pattern (ORMEL_10) as every program that links its kernel sees it.
#pragma once

#include "filters/line_pattern/line_pattern.h"
#include "filters/line_pattern/line_pattern_settings.h"
#include "frame/filter_descriptor.h"

// Hands the stored record to the kernel's run preparation, leaving out the picker's custom
// colours, which no pixel depends on.
inline void PrepareLinePatternFilter(LinePatternRun& run, const LinePatternSettings& settings) {
    // Filled by position, so the order must follow LinePatternOptions; swapped integers would
    // still compile. The 16-bit method widens to int32_t here.
    PrepareLinePatternRun(run, {settings.spacingA, settings.spacingB, settings.scale,
                                {settings.draw30, settings.draw60, settings.draw120, settings.draw150},
                                settings.method, settings.paintColor});
}

inline constexpr RowFilter<LinePatternSettings, LinePatternRun, PrepareLinePatternFilter, LinePatternRow>
    LinePatternFilter = {
        .layout = &LinePatternLayout,
        .description = "Draws up to two sets of parallel lines at 30, 60, 120 or 150 degrees that darken, "
                       "lighten, invert or paint the pixels.",
};
