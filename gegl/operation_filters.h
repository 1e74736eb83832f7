// The ten filters as the operations read them: each filter's record, the
// run its record prepares, and the step that applies the run, behind one
// shape (Settings, Run, Prepare, Row or Margin and a padded Row, layout,
// description) that the operation's template reads.
#pragma once

#include <type_traits>

#include "filters/color_target/hue_color/hue_color.h"
#include "filters/color_target/hue_color/hue_color_settings.h"
#include "filters/color_target/two_color/two_color.h"
#include "filters/color_target/two_color/two_color_settings.h"
#include "filters/line_pattern/line_pattern.h"
#include "filters/line_pattern/line_pattern_settings.h"
#include "filters/neighbourhood/dim/dim.h"
#include "filters/neighbourhood/dim/dim_settings.h"
#include "filters/neighbourhood/softly/softly.h"
#include "filters/neighbourhood/softly/softly_settings.h"
#include "filters/tone/burn/burn.h"
#include "filters/tone/burn/burn_settings.h"
#include "filters/tone/color_characterize/characterize.h"
#include "filters/tone/hi_light/hi_light.h"
#include "filters/tone/hi_light/hi_light_settings.h"
#include "filters/tone/posterize/posterize.h"
#include "filters/tone/posterize/posterize_settings.h"
#include "frame/padded_image.h"
#include "frame/processor.h"
#include "frame/record_fields.h"
#include "gegl/operation.h"

// The record of a filter without settings.
struct NoRecord {};

template <typename SettingsRecord, typename RunValues, void (*PrepareRun)(RunValues&, const SettingsRecord&),
          void (*KernelRow)(const RunValues&, int32_t, int32_t, uint8_t*)>
struct RowFilterOf {
    using Settings = SettingsRecord;
    using Run = RunValues;
    static void Prepare(Run& run, const Settings& settings) { PrepareRun(run, settings); }
    static void Row(const Run& run, int32_t row, int32_t width, uint8_t* pixels) { KernelRow(run, row, width, pixels); }
    const RecordLayout* layout;
    const char* description;
};

template <typename SettingsRecord, typename RunValues, void (*PrepareRun)(RunValues&, const SettingsRecord&),
          void (*KernelRow)(const RunValues&, const PaddedImage&, int32_t, uint8_t*, void*)>
struct PaddedFilterOf {
    using Settings = SettingsRecord;
    using Run = RunValues;
    static void Prepare(Run& run, const Settings& settings) { PrepareRun(run, settings); }
    static int32_t Margin(const Run& run) { return run.margin; }
    static void Row(const Run& run, const PaddedImage& image, int32_t row, uint8_t* output, void* work) {
        KernelRow(run, image, row, output, work);
    }
    const RecordLayout* layout;
    int32_t workBytesPerColumn;
    const char* description;
};

template <typename Run, void (*KernelRow)(const Run&, int32_t, uint8_t*)>
void EveryRow(const Run& run, int32_t, int32_t width, uint8_t* pixels) {
    KernelRow(run, width, pixels);
}

inline void PrepareCharacterize(CharacterizeRun& run, const NoRecord&) { PrepareCharacterizeRun(run); }
inline constexpr RowFilterOf<NoRecord, CharacterizeRun, PrepareCharacterize,
                             EveryRow<CharacterizeRun, CharacterizeRow>>
    CharacterizeFilter = {nullptr, "Pushes each channel away from the pixel's mean, greys away from 127."};

inline void PrepareHiLight(HiLightRun& run, const HiLightSettings& s) {
    PrepareHiLightRun(run, s.redPlus, s.greenPlus, s.bluePlus);
}
inline constexpr RowFilterOf<HiLightSettings, HiLightRun, PrepareHiLight, EveryRow<HiLightRun, HiLightRow>>
    HiLightFilter = {&HiLightLayout,
                     "Lifts every channel along a highlight curve; Red +, Green + and Blue + strengthen each "
                     "channel's lift and shift the highlights' colour balance."};

inline void PrepareBurn(BurnRun& run, const BurnSettings& s) { PrepareBurnRun(run, s.burnLevel); }
inline constexpr RowFilterOf<BurnSettings, BurnRun, PrepareBurn, EveryRow<BurnRun, BurnRow>> BurnFilter = {
    &BurnLayout, "Darkens by the pixel's darkness, balancing a cold (blue) and a warm (red) burn."};

inline void PreparePosterize(PosterizeRun& run, const PosterizeSettings& s) { PreparePosterizeRun(run, s.levelIndex); }
inline constexpr RowFilterOf<PosterizeSettings, PosterizeRun, PreparePosterize, EveryRow<PosterizeRun, PosterizeRow>>
    PosterizeFilter = {&PosterizeLayout, "Reduces each channel to 2 to 10 levels."};

template <TwoColorMeasure Measure>
void PrepareTwoColor(TwoColorRun& run, const TwoColorSettings& s) {
    PrepareTwoColorRun(run, Measure,
                       {.highLevel = s.highLevel, .lowLevel = s.lowLevel, .highColor = s.highColor,
                        .lowColor = s.lowColor});
}
inline constexpr RowFilterOf<TwoColorSettings, TwoColorRun, PrepareTwoColor<kMeasureValue>,
                             EveryRow<TwoColorRun, TwoColorRow>>
    ValueColorFilter = {&ValueColorLayout,
                        "Pulls each pixel toward a high colour by its value (largest channel) and toward a low "
                        "colour by the rest."};
inline constexpr RowFilterOf<TwoColorSettings, TwoColorRun, PrepareTwoColor<kMeasureSpread>,
                             EveryRow<TwoColorRun, TwoColorRow>>
    SaturationColorFilter = {&SaturationColorLayout,
                             "The same pull, by the spread of the channels (largest minus smallest)."};

inline void PrepareHueColor(HueColorRun& run, const HueColorSettings& s) {
    PrepareHueColorRun(run, ProcessorFeaturesNow().avx2, s.targetColor, s.hueMode, s.level);
}
inline constexpr RowFilterOf<HueColorSettings, HueColorRun, PrepareHueColor, EveryRow<HueColorRun, HueColorRow>>
    HueColorFilter = {&HueColorLayout,
                      "Gives every pixel the hue of a chosen colour, moved toward it or replaced, keeping "
                      "saturation and brightness."};

inline void PrepareSoftly(StarRun& run, const StarSettings& s) { run = SoftlyRun(s); }
inline constexpr PaddedFilterOf<StarSettings, StarRun, PrepareSoftly, StarRow> SoftlyFilter = {
    &SoftlyLayout, kStarWorkBytesPerColumn,
    "The larger of each pixel and the mean of its star-shaped neighbourhood: light colours glow."};

inline void PrepareDim(StarRun& run, const StarSettings& s) { run = DimRun(s); }
inline constexpr PaddedFilterOf<StarSettings, StarRun, PrepareDim, StarRow> DimFilter = {
    &DimLayout, kStarWorkBytesPerColumn, "The smaller of the two: dark colours bleed."};

inline void PrepareLinePattern(LinePatternRun& run, const LinePatternSettings& s) {
    PrepareLinePatternRun(run, {s.spacingA, s.spacingB, s.scale, {s.draw30, s.draw60, s.draw120, s.draw150},
                                s.method, s.paintColor});
}
inline constexpr RowFilterOf<LinePatternSettings, LinePatternRun, PrepareLinePattern, LinePatternRow>
    LinePatternFilter = {&LinePatternLayout,
                         "Draws up to two sets of parallel lines at 30, 60, 120 or 150 degrees that darken, "
                         "lighten, invert or paint the pixels."};

// Line Pattern's lines depend on the column: a part of a row starts at its own.
template <>
inline void RowFromColumn<LinePatternFilter>(const LinePatternRun& run, int32_t x, int32_t y, int32_t width,
                                              uint8_t* pixels) {
    LinePatternRowFrom(run, x, y, width, pixels);
}
