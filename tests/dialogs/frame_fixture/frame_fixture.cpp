// A plug-in built only to drive the frame's dialog bindings that no filter
// of its own combines: the frame is linked in exactly as into a deliverable.
#include <stddef.h>

#include "frame/option_dialog.h"
#include "frame/plugin.h"
#include "frame/settings.h"

// The members' order and sizes are the record's byte layout: three 4-byte values fill bytes 0 to
// 11, high sits at 12 with its sixteen slots from 16 to 79, and low at 80 with its slots from 84
// to 147. The asserts below pin the size and both colour offsets, so an added or resized member
// stops the build until they are updated.
struct FixtureSettings {
    int32_t amount;
    int32_t flag;
    int32_t method;
    COLORREF high;
    COLORREF highCustom[16];
    COLORREF low;
    COLORREF lowCustom[16];
};
static_assert(sizeof(FixtureSettings) == 148);
static_assert(offsetof(FixtureSettings, high) == 12);
static_assert(offsetof(FixtureSettings, low) == 80);

static FixtureSettings Settings;

constexpr const char* MethodLabels[] = {"first", "second", "third", "fourth"};

constexpr RecordField Fields[] = {
    NumberField("amount", offsetof(FixtureSettings, amount), 1, 6, 3, HeldWithin(1, 6),
                {kReadoutTwiceMinusOne, "reach"}),
    CheckField("flag", offsetof(FixtureSettings, flag), 1, SaidBeyond(0, 1, "runs as on")),
    ChoiceField("method", offsetof(FixtureSettings, method), 4, MethodLabels, 1, HeldWithin(0, 3)),
    ColorField("high", offsetof(FixtureSettings, high), 0x00FFFFFF, kColorLowBytes),
    CustomColorsField("highCustom", offsetof(FixtureSettings, highCustom)),
    ColorField("low", offsetof(FixtureSettings, low), 0x00000000, kColorLowBytes),
    CustomColorsField("lowCustom", offsetof(FixtureSettings, lowCustom)),
};
static_assert(FieldsFillRecord(Fields, sizeof(FixtureSettings)));

constexpr RecordLayout Layout = LayoutOf("fixture.dat", sizeof(FixtureSettings), Fields);

// The empty body leaves the bytes behind the pointer as they were, so the plug-in has a row step
// to hand over that changes nothing.
static void LeaveRow(int32_t, int32_t, uint8_t*) {}

// The binding tables look their fields up by name at compile time, so renaming an entry of Fields
// means changing the string here too.
static constexpr RadioGroup RadioGroups[] = {
    {.field = FieldNamed(Fields, "method"), .firstId = 1040},
};

// In the first binding selectGroup 0 is the index of the method entry in RadioGroups, and
// selectIndex 3 is the last of its four labels, "fourth". The second binding omits both and keeps
// their member defaults.
static constexpr ColorBinding Colors[] = {
    {.color = FieldNamed(Fields, "high"), .customColors = FieldNamed(Fields, "highCustom"),
     .swatchId = 1021, .redId = 1005, .greenId = 1006, .blueId = 1007, .buttonId = 1008,
     .selectGroup = 0, .selectIndex = 3},
    {.color = FieldNamed(Fields, "low"), .customColors = FieldNamed(Fields, "lowCustom"),
     .swatchId = 1022, .redId = 1011, .greenId = 1012, .blueId = 1013, .buttonId = 1014},
};

static constexpr CheckBox CheckBoxes[] = {{.field = FieldNamed(Fields, "flag"), .id = 1030}};

static constexpr ScrollBinding Scrolls[] = {
    {.field = FieldNamed(Fields, "amount"), .barId = 1009, .readoutId = 1015, .pageDown = 1,
     .pageUp = 1},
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
    .layout = &Layout,
    .rowStep = LeaveRow,
    .dialog = &Dialog,
};
