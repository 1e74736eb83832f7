// The ten filters' descriptors, as the operations read them.
#pragma once

#include "filters/color_target/hue_color/hue_color_filter.h"
#include "filters/color_target/two_color/saturation_color_filter.h"
#include "filters/color_target/two_color/value_color_filter.h"
#include "filters/line_pattern/line_pattern_filter.h"
#include "filters/neighbourhood/dim/dim_filter.h"
#include "filters/neighbourhood/softly/softly_filter.h"
#include "filters/tone/burn/burn_filter.h"
#include "filters/tone/color_characterize/characterize_filter.h"
#include "filters/tone/hi_light/hi_light_filter.h"
#include "filters/tone/posterize/posterize_filter.h"
#include "gegl/operation.h"

// Line Pattern's lines depend on the column: a part of a row starts at its own.
template <>
inline void RowFromColumn<LinePatternFilter>(const LinePatternRun& run, int32_t x, int32_t y, int32_t width,
                                              uint8_t* pixels) {
    LinePatternRowFrom(run, x, y, width, pixels);
}
