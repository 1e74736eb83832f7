#include <stddef.h>

#include "filters/tone/posterize/posterize.h"
#include "frame/option_dialog.h"
#include "frame/plugin.h"
#include "frame/settings.h"

struct PosterizeSettings {
    int32_t levelIndex;  // levels per channel minus 2; 0..8 through the dialog
    int32_t reserved;    // never read or set; saved as it stands
};

static PosterizeSettings Settings;
static_assert(sizeof(PosterizeSettings) == 8);
static_assert(offsetof(PosterizeSettings, levelIndex) == 0);
static_assert(offsetof(PosterizeSettings, reserved) == 4);

static uint8_t LevelOfByte[256];

static void ApplyDefaults() { Settings.levelIndex = 2; }

static void PrepareRun() { PosterizeTable(PosterizeLevelsFor(Settings.levelIndex), LevelOfByte); }

static void PosterizeRow(int32_t, int32_t width, uint8_t* pixels) {
    for (int32_t i = 0, bytes = width * 3; i < bytes; ++i) pixels[i] = LevelOfByte[pixels[i]];
}

static const ScrollBinding Scrolls[] = {
    {.value = &Settings.levelIndex, .barId = 1001, .readoutId = 1004, .minimum = 0, .maximum = 8,
     .pageDown = 1, .pageUp = 2, .readoutForm = kReadoutPlusTwo},
};

static const DialogDescription Dialog = {
    .colors = nullptr, .colorCount = 0,
    .radioGroups = nullptr, .radioGroupCount = 0,
    .checkBoxes = nullptr, .checkBoxCount = 0,
    .scrolls = Scrolls, .scrollCount = 1,
};

constexpr PluginDescription Plugin = {
    .titleLimit = 22,
    .hasOptions = 1,
    .settingsFileName = "ormel_04.dat",
    .loadSettings = LoadSettings,
    .record = &Settings,
    .recordSize = sizeof Settings,
    .applyDefaults = ApplyDefaults,
    .prepareRun = PrepareRun,
    .rowStep = PosterizeRow,
    .dialog = &Dialog,
};
