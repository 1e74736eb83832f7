#include "filters/line_pattern/line_pattern_filter.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"

static constexpr RadioGroup RadioGroups[] = {
    {.field = FieldNamed(LinePatternFields, "method"), .firstId = 1017},
};

// "Select" picks the paint colour and then selects "Color", whether the
// picker was confirmed or cancelled.
static constexpr ColorBinding Colors[] = {
    {.color = FieldNamed(LinePatternFields, "paintColor"),
     .customColors = FieldNamed(LinePatternFields, "customColors"), .swatchId = 1021,
     .redId = 1005, .greenId = 1006, .blueId = 1007, .buttonId = 1008, .selectGroup = 0,
     .selectIndex = kLinePaint},
};

static constexpr CheckBox CheckBoxes[] = {
    {.field = FieldNamed(LinePatternFields, "draw30"), .id = 1010},
    {.field = FieldNamed(LinePatternFields, "draw60"), .id = 1011},
    {.field = FieldNamed(LinePatternFields, "draw120"), .id = 1012},
    {.field = FieldNamed(LinePatternFields, "draw150"), .id = 1013},
};

static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(LinePatternFields, "spacingA"), .barId = 1009, .readoutId = 1015,
     .pageDown = 10, .pageUp = 10},
    {.field = FieldNamed(LinePatternFields, "spacingB"), .barId = 1014, .readoutId = 1016,
     .pageDown = 10, .pageUp = 10},
    {.field = FieldNamed(LinePatternFields, "scale"), .barId = 1024, .readoutId = 1025,
     .pageDown = 2, .pageUp = 2},
};

static constexpr DialogDescription Dialog = {
    .colors = Colors,
    .radioGroups = RadioGroups,
    .checkBoxes = CheckBoxes,
    .scrolls = Scrolls,
};

constexpr PluginDescription Plugin = RowFilterPlugin<LinePatternFilter>(22, &Dialog);
