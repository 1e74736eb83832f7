// The option dialog of a star filter: the three channel boxes, and the range
// on its scroll bar and readout, stepping by 1 by line and by page.
#pragma once

#include "filters/neighbourhood/star_ids.h"
#include "frame/option_dialog.h"

template <const RecordField (&Fields)[4]>
inline constexpr CheckBox StarCheckBoxes[] = {
    {.field = FieldNamed(Fields, "effectRed"), .id = STAR_RED_BOX},
    {.field = FieldNamed(Fields, "effectGreen"), .id = STAR_GREEN_BOX},
    {.field = FieldNamed(Fields, "effectBlue"), .id = STAR_BLUE_BOX},
};

template <const RecordField (&Fields)[4]>
inline constexpr ScrollBinding StarScrolls[] = {
    {.field = FieldNamed(Fields, "range"), .barId = STAR_RANGE_BAR,
     .readoutId = STAR_RANGE_READOUT, .pageDown = 1, .pageUp = 1},
};

template <const RecordField (&Fields)[4]>
inline constexpr DialogDescription StarDialog = {
    .checkBoxes = StarCheckBoxes<Fields>,
    .scrolls = StarScrolls<Fields>,
};
