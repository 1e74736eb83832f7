// A plug-in built only to drive the frame's dialog bindings that no filter
// of its own combines: the frame is linked in exactly as into a deliverable.
#include <stddef.h>

#include "frame/option_dialog.h"
#include "frame/plugin.h"
#include "frame/settings.h"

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

static void ApplyDefaults() {
    Settings.amount = 3;
    Settings.flag = 1;
    Settings.method = 1;
    Settings.high = 0x00FFFFFF;
    Settings.low = 0x00000000;
    for (int i = 0; i < 16; ++i) Settings.highCustom[i] = Settings.lowCustom[i] = 0x00808080;
}

static void LeaveRow(int32_t, int32_t, uint8_t*) {}

static const RadioGroup RadioGroups[] = {
    {.field = &Settings.method, .fieldBytes = 4, .firstId = 1040, .lastId = 1043},
};

static const ColorBinding Colors[] = {
    {.color = &Settings.high, .customColors = Settings.highCustom, .swatchId = 1021,
     .redId = 1005, .greenId = 1006, .blueId = 1007, .buttonId = 1008, .selectGroup = 0,
     .selectIndex = 3},
    {.color = &Settings.low, .customColors = Settings.lowCustom, .swatchId = 1022,
     .redId = 1011, .greenId = 1012, .blueId = 1013, .buttonId = 1014, .selectGroup = -1,
     .selectIndex = 0},
};

static const CheckBox CheckBoxes[] = {{.field = &Settings.flag, .id = 1030}};

static const ScrollBinding Scrolls[] = {
    {.value = &Settings.amount, .barId = 1009, .readoutId = 1015, .minimum = 1, .maximum = 6,
     .pageDown = 1, .pageUp = 1, .readoutForm = kReadoutTwiceMinusOne},
};

static const DialogDescription Dialog = {
    .colors = Colors, .colorCount = 2,
    .radioGroups = RadioGroups, .radioGroupCount = 1,
    .checkBoxes = CheckBoxes, .checkBoxCount = 1,
    .scrolls = Scrolls, .scrollCount = 1,
};

constexpr PluginDescription Plugin = {
    .titleLimit = 22,
    .hasOptions = 1,
    .settingsFileName = "fixture.dat",
    .loadSettings = LoadSettings,
    .record = &Settings,
    .recordSize = sizeof Settings,
    .applyDefaults = ApplyDefaults,
    .prepareRun = nullptr,
    .rowStep = LeaveRow,
    .dialog = &Dialog,
};
