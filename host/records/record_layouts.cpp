#include "host/records/record_layouts.h"

#include "filters/color_target/hue_color/hue_color_settings.h"
#include "filters/color_target/two_color/two_color_settings.h"
#include "filters/line_pattern/line_pattern_settings.h"
#include "filters/neighbourhood/dim/dim_settings.h"
#include "filters/neighbourhood/softly/softly_settings.h"
#include "filters/tone/burn/burn_settings.h"
#include "filters/tone/hi_light/hi_light_settings.h"
#include "filters/tone/posterize/posterize_settings.h"
#include "host/file_names.h"
#include "host/host_error.h"
#include "host/lower_case.h"

namespace fs = std::filesystem;

namespace {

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

// The module's file name in lower case, without extension, plus ".dat".
std::string SettingsFileNameOf(const fs::path& module) { return LowerCase(NameOf(module.stem())) + ".dat"; }

}  // namespace

const RecordLayout* RecordLayoutFor(const std::string& settingsFileName) {
    for (const RecordLayout* layout : kLayouts)
        if (settingsFileName == layout->settingsFileName) return layout;
    return nullptr;
}

std::span<const RecordLayout* const> KnownRecordLayouts() { return kLayouts; }

KeptRecord RecordKeptBy(const fs::path& module) {
    const std::string fileName = SettingsFileNameOf(module);
    return {fileName, RecordLayoutFor(fileName)};
}

const RecordLayout& KnownLayoutOf(const fs::path& module) {
    const KeptRecord kept = RecordKeptBy(module);
    if (!kept.layout)
        throw HostError(NameOf(module.stem()) + ": no settings that ormel-host knows (no " + kept.settingsFileName +
                        ")");
    return *kept.layout;
}
