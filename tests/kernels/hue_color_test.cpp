/*
 * Checks a filter that pulls the hue of pixels toward a target colour, from its arithmetic up to
 * whole rows. The first tests pin the steps one at a time with fixed numbers: analysis into hue,
 * saturation and maximum, the move of the hue, and the rebuild into channels. Next come single
 * pixels, where the level blends the rebuilt colour into the old one. The row tests then take that
 * pixel rule as the reference and require the same bytes from a prepared run, in its plain and its
 * vector form. Hues count 36000 to the full turn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "filters/color_target/hue_color/hue_color.h"
#include "frame/processor.h"

namespace {

using Color = std::array<int, 3>;  // r, g, b

Color Apply(Color in, uint32_t target, int mode, int level) {
    // Pixels lie in memory as blue, green, red, while Color is red first, so the order is swapped
    // here and swapped back on return.
    uint8_t pixel[3] = {uint8_t(in[2]), uint8_t(in[1]), uint8_t(in[0])};
    HueColorPixel(pixel, TargetHue(target), mode, level);
    return {pixel[2], pixel[1], pixel[0]};
}

// A target holds red in its low byte, then green, then blue: this one is (255, 128, 0), whose hue
// is the 4010 of the first analysis case.
constexpr uint32_t kDefaultTarget = 0x000080FF;

TEST(HueOfColor, Analysis) {
    struct Case {
        Color in;
        int hue, saturation, maximum;
    };
    // The expected hues fit 12000 * (middle - minimum) / ((maximum - minimum) + (middle -
    // minimum)), counted from the nearest primary: (255, 128, 0) gives 12000 * 128 / 383 = 4010,
    // and (200, 100, 50) gives 12000 * 50 / 200 = 3000. Saturation is 255 * (maximum - minimum) /
    // maximum, so 255 * 150 / 200 = 191. Greys have no hue and report 0.
    const Case cases[] = {
        {{255, 128, 0}, 4010, 255, 255},  // not the six-sector hue (about 3012)
        {{200, 100, 50}, 3000, 191, 200},
        {{255, 0, 1}, 35953, 255, 255},
        {{255, 1, 0}, 46, 255, 255},
        {{0, 255, 255}, 18000, 255, 255},
        {{0, 0, 255}, 24000, 255, 255},
        {{128, 128, 128}, 0, 0, 128},
        {{0, 0, 0}, 0, 0, 0},
        {{255, 255, 255}, 0, 0, 255},
    };
    for (const Case& c : cases) {
        const HueAnalysis a = HueOfColor(c.in[0], c.in[1], c.in[2]);
        EXPECT_EQ(a.hue, c.hue) << c.in[0] << "," << c.in[1] << "," << c.in[2];
        EXPECT_EQ(a.saturation, c.saturation);
        EXPECT_EQ(a.maximum, c.maximum);
    }
    EXPECT_EQ(TargetHue(0x00808080), 0);  // a grey target pulls toward red
}

TEST(TranslateHue, DistanceToTarget) {
    // Distance x along the shorter way ends at ceil(x^2 / 18000), both ways round.
    const std::pair<int, int> distances[] = {
        {0, 0}, {1000, 56}, {4500, 1125}, {9000, 4500}, {17000, 16056}, {18000, 18000}};
    for (auto [x, left] : distances) {
        for (int target : {0, 4010, 20000, 35999}) {
            // The turn is added before the remainder because C++ keeps the sign of a negative
            // dividend: target 0 with x = 1000 must give 35000, not -1000.
            const int below = (target - x + 36000) % 36000;
            const int moved = TranslateHue(below, target);
            // The gap is measured from the moved hue up to the target, so a move that overshoots
            // shows up as a value near 36000 instead of a small one. At x = 18000 both starting
            // points are the same hue, and it has to stay put.
            EXPECT_EQ(((target - moved) % 36000 + 36000) % 36000, left)
                << "from below, x " << x << " target " << target;
            const int above = (target + x) % 36000;
            const int back = TranslateHue(above, target);
            EXPECT_EQ(((back - target) % 36000 + 36000) % 36000, left)
                << "from above, x " << x << " target " << target;
        }
    }
    EXPECT_EQ(TranslateHue(35953, 46), 45);  // 36045 wraps past the full turn
}

TEST(ColorFromHue, Rebuild) {
    // The rebuild does not invert the analysis. Hue 3000 came from green 100, but here it is half
    // of a 6000-wide sector, which puts green about midway between 50 and 200.
    EXPECT_EQ(ColorFromHue(3000, 191, 200).g, 124);
    const Rgb full = ColorFromHue(36000, 255, 255);  // 36000 rebuilds like 0
    EXPECT_EQ((Color{full.r, full.g, full.b}), (Color{255, 0, 0}));
}

TEST(HueColorPixel, WorkedValues) {
    struct Case {
        Color in;
        uint32_t target;
        int mode, level;
        Color out;
    };
    // First row traced: red has hue 0, so the distance to 4010 is 4010 and ceil(4010^2 / 18000) =
    // 894 of it remains. The new hue is 3116, and green becomes 255 * 3116 / 6000 = 132. Unite
    // takes the target hue itself, so green is 255 * 4010 / 6000 = 170, and level 128 blends that
    // to 170 * 128 / 255 = 85.
    const Case cases[] = {
        // The default record: translate toward T = 4010 at level 255.
        {{255, 0, 0}, kDefaultTarget, kHueTranslate, 255, {255, 132, 0}},
        {{0, 255, 0}, kDefaultTarget, kHueTranslate, 255, {188, 255, 0}},
        {{0, 0, 255}, kDefaultTarget, kHueTranslate, 255, {75, 0, 255}},  // through magenta
        {{0, 255, 255}, kDefaultTarget, kHueTranslate, 255, {0, 255, 122}},
        // Unite.
        {{255, 0, 0}, kDefaultTarget, kHueUnite, 255, {255, 170, 0}},
        {{0, 255, 0}, kDefaultTarget, kHueUnite, 255, {255, 170, 0}},
        {{0, 0, 255}, kDefaultTarget, kHueUnite, 255, {255, 170, 0}},
        {{255, 0, 0}, kDefaultTarget, kHueUnite, 128, {255, 85, 0}},
        {{0, 0, 255}, kDefaultTarget, kHueUnite, 128, {128, 85, 127}},
        {{255, 128, 128}, kDefaultTarget, kHueUnite, 255, {255, 212, 128}},
        // Exactly opposite the target: no move.
        {{0, 255, 255}, 0x000000FF, kHueTranslate, 255, {0, 255, 255}},
        // Already on the target hue, yet rebuilt.
        {{200, 100, 50}, 0x003264C8, kHueTranslate, 255, {200, 124, 50}},
        {{200, 100, 50}, 0x003264C8, kHueUnite, 255, {200, 124, 50}},
        // Wrap past the full turn.
        {{255, 0, 1}, 0x000001FF, kHueTranslate, 255, {255, 1, 0}},
        // Any other mode keeps the hue and only rebuilds.
        {{200, 100, 50}, kDefaultTarget, 7, 255, {200, 124, 50}},
        {{200, 100, 50}, kDefaultTarget, 65535, 255, {200, 124, 50}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Apply(c.in, c.target, c.mode, c.level), c.out)
            << c.in[0] << "," << c.in[1] << "," << c.in[2] << " mode " << c.mode << " level "
            << c.level;
    }
}

// A grey has saturation 0, so its rebuild puts the maximum in all three channels whatever the hue.
// Level 0 keeps the old bytes even of a coloured pixel, which a full rebuild would change.
TEST(HueColorPixel, GreysAndLevelZeroUnchanged) {
    for (int mode : {0, 1, 3}) {
        for (uint32_t target : {kDefaultTarget, 0x00FF0000u, 0x00808080u}) {
            for (int level : {0, 128, 255}) {
                for (int grey : {0, 1, 128, 254, 255})
                    EXPECT_EQ(Apply({grey, grey, grey}, target, mode, level), (Color{grey, grey, grey}));
                EXPECT_EQ(Apply({200, 100, 50}, target, mode, 0), (Color{200, 100, 50}));
            }
        }
    }
}

// Every result of the full pipeline lies between the old byte and the rebuilt
// channel, so within 0..255, for all hues and all levels.
TEST(HueColorPixel, ResultsStayBetweenOldAndRebuilt) {
    for (int mode : {kHueTranslate, kHueUnite}) {
        for (int r = 0; r < 256; r += 15) {
            for (int g = 0; g < 256; g += 17) {
                for (int b = 0; b < 256; b += 13) {
                    for (int level : {1, 127, 254}) {
                        // Level 255 stores the rebuilt colour unblended, so it serves as the far
                        // end of the range for the levels in between.
                        const Color full = Apply({r, g, b}, 0x003264C8, mode, 255);
                        const Color mixed = Apply({r, g, b}, 0x003264C8, mode, level);
                        const Color in{r, g, b};
                        for (int i = 0; i < 3; ++i) {
                            ASSERT_GE(mixed[i], std::min(in[i], full[i]));
                            ASSERT_LE(mixed[i], std::max(in[i], full[i]));
                        }
                    }
                }
            }
        }
    }
}

// The row tests below ask for the vector form by a flag and compare only bytes, so this check ties
// their result to a machine that has AVX2.
TEST(HueColorRow, TheVectorFormRunsOnThisMachine) { EXPECT_TRUE(ProcessorFeaturesNow().avx2); }

// A run is fixed to one form, target, mode and level, and can then serve many rows. The caller
// owns it.
std::unique_ptr<HueColorRun> PreparedRun(bool vector, uint32_t target, int mode, int level) {
    auto run = std::make_unique<HueColorRun>();
    PrepareHueColorRun(*run, vector, target, mode, level);
    return run;
}

// The direct rule over a row; a damaged level is held as the run holds it.
std::vector<uint8_t> DirectRow(std::vector<uint8_t> row, uint32_t target, int mode, int level) {
    // The length must be a multiple of 3. Clamping turns level 1000 into 255 and -5 into 0 before
    // the pixel rule sees it.
    for (size_t i = 0; i < row.size(); i += 3) HueColorPixel(&row[i], TargetHue(target), mode, std::clamp(level, 0, 255));
    return row;
}

// Both forms give the direct pixel rule's bytes: a spread of pixels for
// several modes, targets and levels.
TEST(HueColorRow, MatchesDirectRule) {
    // This makes 7 * 7 * 256 = 12544 pixels, a whole number of 32-pixel blocks; leftover pixels
    // are the width test's job.
    std::vector<uint8_t> source;
    for (int r = 0; r < 256; r += 37)
        for (int g = 0; g < 256; g += 37)
            for (int b = 0; b < 256; ++b) source.insert(source.end(), {uint8_t(b), uint8_t(g), uint8_t(r)});
    // The last target has a nonzero top byte, which the run must treat just as TargetHue does.
    for (uint32_t target : {0x000000FFu, 0x003264C8u, 0x00808080u, 0x00FF00FFu, 0xFF01FF00u})
        for (int mode : {0, 1, 7})
            for (int level : {0, 1, 128, 254, 255, 1000, -5}) {
                const std::vector<uint8_t> expected = DirectRow(source, target, mode, level);
                for (bool vector : {false, true}) {
                    std::vector<uint8_t> row = source;
                    HueColorRow(*PreparedRun(vector, target, mode, level), int32_t(row.size() / 3), row.data());
                    ASSERT_EQ(row, expected) << "target " << target << " mode " << mode << " level " << level
                                             << " vector " << vector;
                }
            }
}

// Every one of the 2^24 pixels, by both forms, for each mode at a set of
// levels and targets (a damaged level among them).
TEST(HueColorRow, EveryFormMatchesTheDirectRuleOnEveryPixel) {
    struct Case {
        uint32_t target;
        int mode, level;
    };
    const Case cases[] = {
        {kDefaultTarget, kHueTranslate, 255}, {kDefaultTarget, kHueTranslate, 254},
        {kDefaultTarget, kHueTranslate, 128}, {kDefaultTarget, kHueTranslate, 1},
        {kDefaultTarget, kHueTranslate, 0},   {kDefaultTarget, kHueTranslate, 1000},
        {0x000000FFu, kHueTranslate, 255},    {0x00FF8000u, kHueTranslate, 255},
        {0x00C800FFu, kHueTranslate, 128},    {kDefaultTarget, kHueUnite, 255},
        {kDefaultTarget, kHueUnite, 254},     {kDefaultTarget, kHueUnite, 128},
        {kDefaultTarget, kHueUnite, 1},       {kDefaultTarget, kHueUnite, 0},
        {0x00FF00FFu, kHueUnite, -5},         {kDefaultTarget, 7, 255},
        {kDefaultTarget, 65535, 128},
    };
    std::vector<uint8_t> source(size_t(3) << 24);
    // The pixel number i / 3 is itself the colour, with blue in its low byte and red in its top
    // one, so each of the 2^24 colours occurs exactly once.
    for (size_t i = 0; i < source.size(); i += 3) {
        source[i] = uint8_t(i / 3);
        source[i + 1] = uint8_t(i / 3 >> 8);
        source[i + 2] = uint8_t(i / 3 >> 16);
    }
    for (const Case& c : cases) {
        const std::vector<uint8_t> expected = DirectRow(source, c.target, c.mode, c.level);
        for (bool vector : {false, true}) {
            // Rows are changed in place, so each form needs a fresh copy of the source.
            std::vector<uint8_t> row = source;
            HueColorRow(*PreparedRun(vector, c.target, c.mode, c.level), 1 << 24, row.data());
            ASSERT_EQ(row, expected) << "target " << c.target << " mode " << c.mode << " level " << c.level
                                     << " vector " << vector;
        }
    }
}

// Widths around the vector form's blocks of 32 pixels: the last few go
// through a block of their own, and nothing past the width is touched.
TEST(HueColorRow, EveryFormAtWidthsAroundItsBlocks) {
    std::vector<uint8_t> source(3 * 200);
    uint32_t noise = 12345;
    for (uint8_t& byte : source) {
        // The unsigned product wraps modulo 2^32, which keeps the sequence the same on each run.
        // The byte comes from bits 16 to 23 because the low bits of such a generator repeat
        // quickly.
        noise = noise * 1103515245u + 12345u;
        byte = uint8_t(noise >> 16);
    }
    for (int mode : {kHueTranslate, kHueUnite}) {
        for (int level : {255, 128}) {
            for (bool vector : {false, true}) {
                // One run serves all the widths, so drawing a row must not disturb what later rows
                // need from it.
                const auto run = PreparedRun(vector, kDefaultTarget, mode, level);
                for (int32_t width : {0, 1, 2, 31, 32, 33, 63, 64, 65, 95, 97, 199}) {
                    // Only the first 3 * width bytes are replaced by results; the rest stay as
                    // source, so comparing whole buffers also catches a write past the width. The
                    // widest row, 199, still leaves one pixel to guard.
                    std::vector<uint8_t> expected = source;
                    const std::vector<uint8_t> done =
                        DirectRow({source.begin(), source.begin() + 3 * width}, kDefaultTarget, mode, level);
                    std::copy(done.begin(), done.end(), expected.begin());
                    std::vector<uint8_t> row = source;
                    HueColorRow(*run, width, row.data());
                    ASSERT_EQ(row, expected) << "mode " << mode << " level " << level << " vector " << vector
                                             << " width " << width;
                }
            }
        }
    }
}

}  // namespace
