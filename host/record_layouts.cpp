/*
 * Finds a settings record's layout by the file name that the layout itself carries, in a fixed
 * table.
 */
#include "host/record_layouts.h"

#include "filters/color_target/hue_color/hue_color_settings.h"
#include "filters/tone/burn/burn_settings.h"
#include "filters/tone/hi_light/hi_light_settings.h"
#include "filters/tone/posterize/posterize_settings.h"

namespace {

const RecordLayout* const kLayouts[] = {
    &PosterizeLayout,
    &HueColorLayout,
    &BurnLayout,
    &HiLightLayout,
};

}  // namespace

// The whole name must match, case included; an unlisted name gives null, which the caller must
// test.
const RecordLayout* RecordLayoutFor(const std::string& settingsFileName) {
    for (const RecordLayout* layout : kLayouts)
        if (settingsFileName == layout->settingsFileName) return layout;
    return nullptr;
}
