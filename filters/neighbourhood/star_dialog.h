// The option dialog of a star filter: the channel boxes "Red" 1010, "Green"
// 1011 and the blue one 1012, and the range on scroll bar 1009 with its
// readout 1015, stepping by 1 by line and by page.
#pragma once

#include "frame/option_dialog.h"

template <const RecordField (&Fields)[4]>
inline constexpr CheckBox StarCheckBoxes[] = {
    {.field = FieldNamed(Fields, "effectRed"), .id = 1010},
    {.field = FieldNamed(Fields, "effectGreen"), .id = 1011},
    {.field = FieldNamed(Fields, "effectBlue"), .id = 1012},
};

template <const RecordField (&Fields)[4]>
inline constexpr ScrollBinding StarScrolls[] = {
    {.field = FieldNamed(Fields, "range"), .barId = 1009, .readoutId = 1015, .pageDown = 1,
     .pageUp = 1},
};

template <const RecordField (&Fields)[4]>
inline constexpr DialogDescription StarDialog = {
    .checkBoxes = StarCheckBoxes<Fields>,
    .scrolls = StarScrolls<Fields>,
};
