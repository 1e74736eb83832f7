#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "filters/tone/posterize/posterize.h"

namespace {

std::vector<int> OutputLevels(int levelIndex) {
    const PosterizeLevels levels = PosterizeLevelsFor(levelIndex);
    std::vector<int> seen;
    for (int v = 0; v < 256; ++v) {
        const int out = PosterizeChannel(v, levels.step, levels.unit);
        if (seen.empty() || seen.back() != out) seen.push_back(out);
    }
    return seen;
}

TEST(PosterizeLevels, DerivedValuesAndOutputLevels) {
    struct Row {
        int levelIndex, step, unit;
        std::vector<int> levels;
    };
    const Row rows[] = {
        {0, 127, 255, {0, 255}},
        {1, 85, 127, {0, 127, 255}},
        {2, 63, 85, {0, 85, 171, 255}},
        {3, 51, 63, {0, 63, 127, 191, 255}},
        {4, 42, 51, {0, 51, 103, 155, 207, 255}},
        {5, 36, 42, {0, 42, 85, 128, 171, 214, 255}},
        {6, 31, 36, {0, 36, 73, 110, 147, 184, 221, 255}},
        {7, 28, 31, {0, 31, 63, 95, 127, 159, 191, 223, 255}},
        {8, 25, 28, {0, 28, 57, 86, 115, 144, 173, 202, 231, 255}},
    };
    for (const Row& row : rows) {
        const PosterizeLevels levels = PosterizeLevelsFor(row.levelIndex);
        ASSERT_TRUE(levels.usable) << row.levelIndex;
        EXPECT_EQ(levels.levels, row.levelIndex + 2);
        EXPECT_EQ(levels.step, row.step) << row.levelIndex;
        EXPECT_EQ(levels.unit, row.unit) << row.levelIndex;
        EXPECT_EQ(OutputLevels(row.levelIndex), row.levels) << row.levelIndex;
    }
}

TEST(PosterizeChannel, BinEdges) {
    struct Case {
        int levelIndex, in, out;
    };
    const Case cases[] = {
        {0, 0, 0},     {0, 126, 0},   {0, 127, 255}, {0, 255, 255},
        {8, 24, 0},    {8, 25, 28},   {8, 50, 57},   {8, 224, 231}, {8, 225, 255}, {8, 255, 255},
        {1, 84, 0},    {1, 85, 127},  {1, 169, 127}, {1, 170, 255},
        {2, 62, 0},    {2, 63, 85},   {2, 125, 85},  {2, 126, 171}, {2, 188, 171}, {2, 189, 255},
        // The default record turns the pixel (30, 130, 200) into (0, 171, 255).
        {2, 30, 0},    {2, 130, 171}, {2, 200, 255},
    };
    for (const Case& c : cases) {
        const PosterizeLevels levels = PosterizeLevelsFor(c.levelIndex);
        EXPECT_EQ(PosterizeChannel(c.in, levels.step, levels.unit), c.out)
            << "levelIndex " << c.levelIndex << " in " << c.in;
    }
}

// A damaged record never divides by zero, overflows or stores a byte out of
// range: unusable level counts write every byte back unchanged.
TEST(PosterizeTable, DamagedLevelIndexLeavesBytesUnchanged) {
    for (int levelIndex : {INT_MIN, -3, -2, -1, 254, 255, INT_MAX - 1, INT_MAX}) {
        const PosterizeLevels levels = PosterizeLevelsFor(levelIndex);
        EXPECT_FALSE(levels.usable) << levelIndex;
        uint8_t table[256];
        PosterizeTable(levels, table);
        for (int v = 0; v < 256; ++v) ASSERT_EQ(table[v], v) << levelIndex;
    }
    // The widest usable counts still stay within a byte.
    for (int levelIndex : {9, 100, 253}) {
        const PosterizeLevels levels = PosterizeLevelsFor(levelIndex);
        ASSERT_TRUE(levels.usable) << levelIndex;
        uint8_t table[256];
        PosterizeTable(levels, table);
        for (int v = 0; v < 256; ++v)
            ASSERT_EQ(table[v], PosterizeChannel(v, levels.step, levels.unit)) << levelIndex;
    }
}

// Every byte value in every position of a 16-byte block, on rows whose byte
// counts leave every remainder after the vector form's blocks.
std::vector<uint8_t> EveryByteRow(int32_t width) {
    std::vector<uint8_t> row(size_t(width) * 3);
    for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 17 + i / 256);
    return row;
}

// Both forms give the direct rule's bytes for every level count a record can
// hold; the vector form is the one this machine's runs take.
TEST(PosterizeRow, BothFormsMatchDirectRule) {
    PosterizeRun run;
    PreparePosterizeRun(run, 2);
    ASSERT_TRUE(run.vector) << "the vector form should run on this machine";
    for (int levelIndex = -3; levelIndex <= 256; ++levelIndex) {
        PreparePosterizeRun(run, levelIndex);
        const PosterizeLevels levels = PosterizeLevelsFor(levelIndex);
        // Step 1 (129 levels and more) and unusable counts stay plain.
        EXPECT_EQ(run.vector, levels.usable && levels.step >= 2) << levelIndex;
        for (bool vector : {false, run.vector}) {
            PosterizeRun form = run;
            form.vector = vector;
            for (int32_t width : {0, 1, 5, 6, 11, 86, 600}) {
                std::vector<uint8_t> row = EveryByteRow(width);
                const std::vector<uint8_t> original = row;
                PosterizeRow(form, width, row.data());
                for (size_t i = 0; i < row.size(); ++i) {
                    const int32_t expected =
                        levels.usable ? PosterizeChannel(original[i], levels.step, levels.unit) : original[i];
                    ASSERT_EQ(row[i], expected) << "levelIndex " << levelIndex << " vector " << vector
                                                << " width " << width << " byte " << i;
                }
            }
        }
    }
}

}  // namespace
