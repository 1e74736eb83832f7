// The option dialog that Value->Color and Saturation->Color share, bound to
// each one's field table.
#pragma once

#include "filters/color_target/two_color/two_color_ids.h"
#include "filters/color_target/two_color/two_color_settings.h"
#include "frame/option_dialog.h"

// Ties the shared dialog's controls to the fields of one filter's record. Fields is a reference
// parameter, so each table, such as ValueColorFields, gets its own instantiation; Dialog gathers
// the colour and scroll bindings for the plugin description to point to.
template <const TwoColorFieldTable& Fields>
struct TwoColorBindings {
    // The ids are not evenly spaced (low red is 1009, low green 1011, with 1010 the high swatch),
    // so each control is named rather than counted from a base.
    static constexpr ColorBinding Colors[] = {
        {.color = FieldNamed(Fields.fields, "highColor"),
         .customColors = FieldNamed(Fields.fields, "highCustomColors"),
         .swatchId = TWO_COLOR_HIGH_SWATCH, .redId = TWO_COLOR_HIGH_RED,
         .greenId = TWO_COLOR_HIGH_GREEN, .blueId = TWO_COLOR_HIGH_BLUE,
         .buttonId = TWO_COLOR_HIGH_SELECT},
        {.color = FieldNamed(Fields.fields, "lowColor"),
         .customColors = FieldNamed(Fields.fields, "lowCustomColors"),
         .swatchId = TWO_COLOR_LOW_SWATCH, .redId = TWO_COLOR_LOW_RED,
         .greenId = TWO_COLOR_LOW_GREEN, .blueId = TWO_COLOR_LOW_BLUE,
         .buttonId = TWO_COLOR_LOW_SELECT},
    };

    static constexpr ScrollBinding Scrolls[] = {
        {.field = FieldNamed(Fields.fields, "highLevel"), .barId = TWO_COLOR_HIGH_LEVEL_BAR,
         .readoutId = TWO_COLOR_HIGH_LEVEL_READOUT, .pageDown = 10, .pageUp = 10},
        {.field = FieldNamed(Fields.fields, "lowLevel"), .barId = TWO_COLOR_LOW_LEVEL_BAR,
         .readoutId = TWO_COLOR_LOW_LEVEL_READOUT, .pageDown = 10, .pageUp = 10},
    };

    static constexpr DialogDescription Dialog = {
        .colors = Colors,
        .scrolls = Scrolls,
    };
};
