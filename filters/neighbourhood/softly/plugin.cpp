/*
 * Binds Softly's layout, dialog fields and run to the shared star record.
 */
#include "filters/neighbourhood/softly/softly.h"
#include "filters/neighbourhood/star_dialog.h"
#include "filters/neighbourhood/star_plugin.h"
#include "frame/plugin.h"
#include "frame/settings.h"

// Dim defines a function of this same signature, so the two files cannot be linked into one
// binary.
StarRun StarRunOf(const StarSettings& settings) { return SoftlyRun(settings); }

constexpr PluginDescription Plugin = {
    .titleLimit = 22,
    .loadSettings = LoadSettings,
    .record = &StarRecord,
    .layout = &SoftlyLayout,
    .prepareRun = PrepareStarRun,
    .dialog = &StarDialog<SoftlyFields>,
    .padded = &StarPadded,
};
