/*
 * Binds Dim's layout, dialog fields and run to the shared star record.
 */
#include "filters/neighbourhood/dim/dim.h"
#include "filters/neighbourhood/star_dialog.h"
#include "filters/neighbourhood/star_plugin.h"
#include "frame/plugin.h"
#include "frame/settings.h"

StarRun StarRunOf(const StarSettings& settings) { return DimRun(settings); }

// No rowStep is set: a star mean reads neighbouring rows, so the padded form is given instead.
constexpr PluginDescription Plugin = {
    .titleLimit = 20,
    .loadSettings = LoadSettings,
    .record = &StarRecord,
    .layout = &DimLayout,
    .prepareRun = PrepareStarRun,
    .dialog = &StarDialog<DimFields>,
    .padded = &StarPadded,
};
