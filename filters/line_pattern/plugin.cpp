#include "filters/line_pattern/line_pattern.h"
#include "filters/line_pattern/line_pattern_ids.h"
#include "filters/line_pattern/line_pattern_settings.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"
#include "frame/settings.h"

static LinePatternSettings Settings;

static LinePatternRun Run;

static void PrepareRun() {
    PrepareLinePatternRun(Run, {Settings.spacingA, Settings.spacingB, Settings.scale,
                                {Settings.draw30, Settings.draw60, Settings.draw120, Settings.draw150},
                                Settings.method, Settings.paintColor});
}

static void LinePatternRowStep(int32_t y, int32_t width, uint8_t* pixels) {
    LinePatternRow(Run, y, width, pixels);
}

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

static constexpr CheckBox CheckBoxes[] = {
    {.field = FieldNamed(LinePatternFields, "draw30"), .id = LINE_PATTERN_DRAW_30},
    {.field = FieldNamed(LinePatternFields, "draw60"), .id = LINE_PATTERN_DRAW_60},
    {.field = FieldNamed(LinePatternFields, "draw120"), .id = LINE_PATTERN_DRAW_120},
    {.field = FieldNamed(LinePatternFields, "draw150"), .id = LINE_PATTERN_DRAW_150},
};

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

constexpr PluginDescription Plugin = {
    .titleLimit = 22,
    .loadSettings = LoadSettings,
    .record = &Settings,
    .layout = &LinePatternLayout,
    .prepareRun = PrepareRun,
    .rowStep = LinePatternRowStep,
    .dialog = &Dialog,
};
