/*
 * Keeps one fixed table of record layouts, which can be searched by settings file name or walked
 * as a whole.
 */
#include "host/records/record_layouts.h"

#include "filters/color_target/hue_color/hue_color_settings.h"
#include "filters/color_target/two_color/two_color_settings.h"
#include "filters/line_pattern/line_pattern_settings.h"
#include "filters/neighbourhood/dim/dim_settings.h"
#include "filters/neighbourhood/softly/softly_settings.h"
#include "filters/tone/burn/burn_settings.h"
#include "filters/tone/hi_light/hi_light_settings.h"
#include "filters/tone/posterize/posterize_settings.h"

namespace {

// Both functions below read this table, so a layout added here reaches them together.
const RecordLayout* const kLayouts[] = {
    &PosterizeLayout,
    &HueColorLayout,
    &ValueColorLayout,
    &SaturationColorLayout,
    &LinePatternLayout,
    &SoftlyLayout,
    &DimLayout,
    &BurnLayout,
    &HiLightLayout,
};

}  // namespace

// Compares exactly, case included, and returns null for an unlisted name.
const RecordLayout* RecordLayoutFor(const std::string& settingsFileName) {
    for (const RecordLayout* layout : kLayouts)
        if (settingsFileName == layout->settingsFileName) return layout;
    return nullptr;
}

// The span refers to the static table and copies nothing, so it stays valid.
std::span<const RecordLayout* const> KnownRecordLayouts() { return kLayouts; }
