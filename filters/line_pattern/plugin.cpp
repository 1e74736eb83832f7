/*
 * Binds Line Pattern's record fields to its dialog controls through constant tables, which Dialog
 * gathers and Plugin joins to the row filter. Fields are looked up by name in LinePatternFields,
 * so a renamed field must be renamed here too.
 */
#include "filters/line_pattern/line_pattern_filter.h"
#include "filters/line_pattern/line_pattern_ids.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"

// Only the first id is given: the four run on in the order of the method values, so kLineInvert
// (2) is 1017 + 2 = 1019. The colour binding's selectGroup of 0 refers to this entry's place in
// the array.
static constexpr RadioGroup RadioGroups[] = {
    {.field = FieldNamed(LinePatternFields, "method"), .firstId = LINE_PATTERN_BLACK},
};

// "Select" picks the paint colour and then selects "Color", whether the
// picker was confirmed or cancelled.
static constexpr ColorBinding Colors[] = {
    {.color = FieldNamed(LinePatternFields, "paintColor"),
     .customColors = FieldNamed(LinePatternFields, "customColors"), .swatchId = LINE_PATTERN_SWATCH,
     .redId = LINE_PATTERN_RED, .greenId = LINE_PATTERN_GREEN, .blueId = LINE_PATTERN_BLUE,
     .buttonId = LINE_PATTERN_SELECT, .selectGroup = 0,
     .selectIndex = kLinePaint},
};

// The families combine freely; with none checked, neither set draws anything.
static constexpr CheckBox CheckBoxes[] = {
    {.field = FieldNamed(LinePatternFields, "draw30"), .id = LINE_PATTERN_DRAW_30},
    {.field = FieldNamed(LinePatternFields, "draw60"), .id = LINE_PATTERN_DRAW_60},
    {.field = FieldNamed(LinePatternFields, "draw120"), .id = LINE_PATTERN_DRAW_120},
    {.field = FieldNamed(LinePatternFields, "draw150"), .id = LINE_PATTERN_DRAW_150},
};

// Scale pages by 2 because it spans only 1 to 8, against 0 to 50 for the spacings.
static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(LinePatternFields, "spacingA"), .barId = LINE_PATTERN_SPACING_A_BAR,
     .readoutId = LINE_PATTERN_SPACING_A_READOUT, .pageDown = 10, .pageUp = 10},
    {.field = FieldNamed(LinePatternFields, "spacingB"), .barId = LINE_PATTERN_SPACING_B_BAR,
     .readoutId = LINE_PATTERN_SPACING_B_READOUT, .pageDown = 10, .pageUp = 10},
    {.field = FieldNamed(LinePatternFields, "scale"), .barId = LINE_PATTERN_SCALE_BAR,
     .readoutId = LINE_PATTERN_SCALE_READOUT, .pageDown = 2, .pageUp = 2},
};

static constexpr DialogDescription Dialog = {
    .colors = Colors,
    .radioGroups = RadioGroups,
    .checkBoxes = CheckBoxes,
    .scrolls = Scrolls,
};

constexpr PluginDescription Plugin = RowFilterPlugin<LinePatternFilter>(22, &Dialog);
