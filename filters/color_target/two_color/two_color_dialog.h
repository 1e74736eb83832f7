// The option dialog that Value->Color and Saturation->Color share, bound to
// each one's field table.
#pragma once

#include "filters/color_target/two_color/two_color_settings.h"
#include "frame/option_dialog.h"

template <const TwoColorFieldTable& Fields>
struct TwoColorBindings {
    static constexpr ColorBinding Colors[] = {
        {.color = FieldNamed(Fields.fields, "highColor"),
         .customColors = FieldNamed(Fields.fields, "highCustomColors"), .swatchId = 1010,
         .redId = 1005, .greenId = 1006, .blueId = 1007, .buttonId = 1008},
        {.color = FieldNamed(Fields.fields, "lowColor"),
         .customColors = FieldNamed(Fields.fields, "lowCustomColors"), .swatchId = 1014,
         .redId = 1009, .greenId = 1011, .blueId = 1012, .buttonId = 1013},
    };

    static constexpr ScrollBinding Scrolls[] = {
        {.field = FieldNamed(Fields.fields, "highLevel"), .barId = 1001, .readoutId = 1004,
         .pageDown = 10, .pageUp = 10},
        {.field = FieldNamed(Fields.fields, "lowLevel"), .barId = 1002, .readoutId = 1015,
         .pageDown = 10, .pageUp = 10},
    };

    static constexpr DialogDescription Dialog = {
        .colors = Colors,
        .scrolls = Scrolls,
    };
};
