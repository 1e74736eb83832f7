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
    for (int g = 1; g < 256; ++g) EXPECT_LE(CharacterizeGrey(g - 1), CharacterizeGrey(g)) << g;
}

TEST(CharacterizePixel, InPlaceMatchesSeparateOutput) {
    Pixel p{200, 100, 50};
    CharacterizePixel(p.data(), p.data());
    EXPECT_EQ(p, (Pixel{234, 86, 21}));
}

// The table-driven row must give the direct rule's bytes for every pixel.
TEST(CharacterizeRow, MatchesDirectRuleOnEveryPixel) {
    std::vector<uint8_t> row(256 * 256 * 3);
    std::vector<uint8_t> expected(row.size());
    for (int c0 = 0; c0 < 256; ++c0) {
        for (int i = 0; i < 256 * 256; ++i) {
            uint8_t* p = &row[size_t(i) * 3];
            p[0] = uint8_t(c0);
            p[1] = uint8_t(i >> 8);
            p[2] = uint8_t(i);
            CharacterizePixel(p, &expected[size_t(i) * 3]);
        }
        CharacterizeRow(256 * 256, row.data());
        ASSERT_EQ(row, expected) << "first channel " << c0;
    }
}

TEST(CharacterizeRow, TouchesOnlyItsWidth) {
    std::vector<uint8_t> row = {10, 20, 30, 64, 64, 64, 1, 2, 3};
    CharacterizeRow(2, row.data());
    EXPECT_EQ(row, (std::vector<uint8_t>{4, 20, 40, 32, 32, 32, 1, 2, 3}));
    CharacterizeRow(0, row.data());
    EXPECT_EQ(row[0], 4);
}

}  // namespace
