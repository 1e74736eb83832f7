/*
 * Checks the characterize filter, with CharacterizePixel as the direct rule that the row code must
 * reproduce. Worked pixels and a grey table pin that rule first. CharacterizeRow is then compared
 * with it on all 256 * 256 * 256 pixels, and at widths that leave part of a block over, in both
 * the plain and the vector form.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "filters/tone/color_characterize/characterize.h"

namespace {

using Pixel = std::array<uint8_t, 3>;

Pixel Characterize(Pixel in) {
    Pixel out{};
    CharacterizePixel(in.data(), out.data());
    return out;
}

struct PixelCase {
    Pixel before;
    Pixel after;
};

// In {200, 100, 50} the mean is 116. 200 gains 84 * 55 / 139 = 33 and a nudge of 1, giving 234;
// 100 loses 16 * 100 / 116 = 13 and 1, giving 86.
TEST(CharacterizePixel, WorkedValues) {
    const PixelCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{255, 255, 255}, {255, 255, 255}},
        {{127, 127, 127}, {128, 128, 128}},
        {{126, 126, 126}, {125, 125, 125}},
        {{128, 128, 128}, {129, 129, 129}},
        {{64, 64, 64}, {32, 32, 32}},
        {{191, 191, 191}, {224, 224, 224}},
        {{200, 100, 50}, {234, 86, 21}},
        {{10, 20, 30}, {4, 20, 40}},
        {{100, 127, 154}, {78, 128, 176}},
        {{127, 127, 128}, {128, 128, 129}},
        {{255, 0, 0}, {255, 0, 0}},
        // One above the mean: share 0, the nudge still moves both sides.
        {{99, 100, 101}, {98, 100, 102}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Characterize(c.before), c.after)
            << int(c.before[0]) << "," << int(c.before[1]) << "," << int(c.before[2]);
    }
}

// Greys turn about 127 instead of their own mean: 64 becomes 64 * 64 / 127 = 32, and 191 becomes
// 191 + 64 * 64 / 128 + 1 = 224. The nudges part at the turn, so 126 falls to 125 while 127 rises
// to 128.
TEST(CharacterizePixel, GreyMapping) {
    const std::pair<int, int> mapping[] = {
        {0, 0},     {1, 0},     {10, 0},    {32, 8},    {64, 32},   {100, 78},  {120, 113},
        {125, 123}, {126, 125}, {127, 128}, {128, 129}, {129, 131}, {130, 133}, {150, 169},
        {191, 224}, {200, 232}, {230, 251}, {250, 255}, {254, 255}, {255, 255},
    };
    for (auto [g, o] : mapping) {
        const uint8_t grey = uint8_t(g);
        EXPECT_EQ(Characterize({grey, grey, grey}), (Pixel{uint8_t(o), uint8_t(o), uint8_t(o)}))
            << "grey " << g;
    }
    // Neighbours may tie, as 0 and 1 both give 0, but a brighter grey must never come out darker.
    for (int g = 1; g < 256; ++g) EXPECT_LE(CharacterizeGrey(g - 1), CharacterizeGrey(g)) << g;
}

// All three channels must be read before the first is written: with 234 already stored over 200,
// the mean would be 128 instead of 116.
TEST(CharacterizePixel, InPlaceMatchesSeparateOutput) {
    Pixel p{200, 100, 50};
    CharacterizePixel(p.data(), p.data());
    EXPECT_EQ(p, (Pixel{234, 86, 21}));
}

CharacterizeRun PreparedRun() {
    CharacterizeRun run{};
    PrepareCharacterizeRun(run);
    return run;
}

TEST(CharacterizeRow, TheVectorFormRunsOnThisMachine) { EXPECT_TRUE(PreparedRun().vector); }

// The flag is set by hand, so the plain form is tested even where PrepareCharacterizeRun would
// choose the vector one.
constexpr CharacterizeRun kForms[] = {{.vector = false}, {.vector = true}};

// Every form must give the direct rule's bytes for every pixel.
TEST(CharacterizeRow, EveryFormMatchesTheDirectRuleOnEveryPixel) {
    // One row holds every pair of second and third channels for a fixed first channel, so the
    // whole cube is covered with under 200 KB a buffer.
    std::vector<uint8_t> source(256 * 256 * 3), expected(source.size());
    for (const CharacterizeRun& form : kForms) {
        for (int c0 = 0; c0 < 256; ++c0) {
            for (int i = 0; i < 256 * 256; ++i) {
                uint8_t* p = &source[size_t(i) * 3];
                p[0] = uint8_t(c0);
                p[1] = uint8_t(i >> 8);
                p[2] = uint8_t(i);
                CharacterizePixel(p, &expected[size_t(i) * 3]);
            }
            std::vector<uint8_t> row = source;
            CharacterizeRow(form, 256 * 256, row.data());
            ASSERT_EQ(row, expected) << "vector " << form.vector << " first channel " << c0;
        }
    }
}

// Widths around the vector form's blocks of 32 pixels and its stretches of
// 256: the pixels past each block are the plain form's, and nothing past the
// width is touched.
TEST(CharacterizeRow, EveryFormAtWidthsAroundItsBlocks) {
    // One pixel more than the widest width, so that a write past the end shows in the comparison.
    std::vector<uint8_t> source(3 * 700 + 3);
    // A fixed seed repeats the same bytes on every run; the higher bits are taken because the low
    // bits of such a generator repeat quickly.
    uint32_t noise = 12345;
    for (uint8_t& byte : source) {
        noise = noise * 1103515245u + 12345u;
        byte = uint8_t(noise >> 16);
    }
    for (const CharacterizeRun& form : kForms) {
        // 545 is two stretches of 256, one block of 32 and one pixel over.
        for (int32_t width : {1, 31, 32, 33, 63, 64, 255, 256, 257, 288, 511, 512, 545, 700}) {
            std::vector<uint8_t> expected = source;
            for (int32_t x = 0; x < width; ++x) CharacterizePixel(&expected[3 * x], &expected[3 * x]);
            std::vector<uint8_t> row = source;
            CharacterizeRow(form, width, row.data());
            ASSERT_EQ(row, expected) << "vector " << form.vector << " width " << width;
        }
    }
}

TEST(CharacterizeRow, TouchesOnlyItsWidth) {
    std::vector<uint8_t> row = {10, 20, 30, 64, 64, 64, 1, 2, 3};
    const CharacterizeRun run = PreparedRun();
    CharacterizeRow(run, 2, row.data());
    EXPECT_EQ(row, (std::vector<uint8_t>{4, 20, 40, 32, 32, 32, 1, 2, 3}));
    // Width 0 must do nothing: another pass over the first pixel would move its 4.
    CharacterizeRow(run, 0, row.data());
    EXPECT_EQ(row[0], 4);
}

}  // namespace
