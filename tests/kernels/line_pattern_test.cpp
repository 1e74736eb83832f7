#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "filters/line_pattern/line_pattern.h"

namespace {

using Row = std::vector<uint8_t>;

constexpr LinePatternOptions kDefaults = {8, 28, 1, {1, 1, 0, 0}, kLineDarken, 0x0096FFB4};

LinePatternOptions Only(int32_t family, int32_t spacingA, int32_t spacingB, int32_t scale,
                        int32_t method = kLineDarken) {
    LinePatternOptions options{spacingA, spacingB, scale, {0, 0, 0, 0}, method, 0x0096FFB4};
    options.families[family] = 1;
    return options;
}

// Row y through the run's fast form, plain and (where the run chose it)
// vector, each checked against the direct rule.
Row Draw(const LinePatternOptions& options, int32_t y, Row row) {
    Row direct = row;
    LinePatternRowDirect(options, y, int32_t(row.size() / 3), direct.data());
    auto run = std::make_unique<LinePatternRun>();
    PrepareLinePatternRun(*run, options);
    for (bool vector : {false, run->vector}) {
        auto form = std::make_unique<LinePatternRun>(*run);
        form->vector = vector;
        Row drawn = row;
        LinePatternRow(*form, y, int32_t(row.size() / 3), drawn.data());
        EXPECT_EQ(drawn, direct) << "row " << y << " vector " << vector;
    }
    return direct;
}

// The four methods take the vector form on this machine; a method that only
// a damaged record holds stays plain.
TEST(LinePatternRun, VectorFormChosenForTheFourMethods) {
    auto run = std::make_unique<LinePatternRun>();
    for (int32_t method = kLineDarken; method <= kLinePaint; ++method) {
        PrepareLinePatternRun(*run, Only(0, 8, 28, 1, method));
        EXPECT_TRUE(run->vector) << method;
    }
    PrepareLinePatternRun(*run, Only(0, 8, 28, 1, 4));
    EXPECT_FALSE(run->vector);
}

Row Grey(int32_t width, uint8_t v) { return Row(size_t(width) * 3, v); }

// The columns whose pixel became `v` from the grey 200 (100 once, 50 twice darkened).
std::set<int32_t> ColumnsAt(const Row& row, uint8_t v) {
    std::set<int32_t> columns;
    for (size_t x = 0; x < row.size() / 3; ++x) {
        EXPECT_TRUE(row[3 * x] == row[3 * x + 1] && row[3 * x] == row[3 * x + 2]) << x;
        if (row[3 * x] == v) columns.insert(int32_t(x));
    }
    return columns;
}

std::set<int32_t> Every(int32_t step, int32_t from, int32_t below) {
    std::set<int32_t> columns;
    for (int32_t x = from; x < below; x += step) columns.insert(x);
    return columns;
}

std::set<int32_t> Union(std::set<int32_t> a, const std::set<int32_t>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// The non-negative remainder of L modulo spacing x scale, in exact arithmetic.
bool OnLineExactly(__int128 l, __int128 spacing, __int128 scale) {
    const __int128 period = spacing * scale;
    const __int128 r = (l % period + period) % period;
    return r <= scale;
}

TEST(LinePatternRow, DefaultsInRowsZeroAndOne) {
    constexpr int32_t kWidth = 60;
    // Row 0: set A at x = 0, 4, 8, ..., set B at x = 0, 14, 28, ...
    const Row row0 = Draw(kDefaults, 0, Grey(kWidth, 200));
    const std::set<int32_t> a0 = Every(4, 0, kWidth), b0 = Every(14, 0, kWidth);
    std::set<int32_t> both0;
    for (int32_t x : a0)
        if (b0.count(x)) both0.insert(x);
    EXPECT_EQ(ColumnsAt(row0, 50), both0);
    EXPECT_EQ(Union(ColumnsAt(row0, 100), both0), Union(a0, b0));

    // Row 1: "30 degrees" (2x + 1) at x = 0, 4, ... and "60 degrees" (2x - 1)
    // at x = 1, 5, ...; set B at x = 0, 14, ... and 1, 15, ...
    const Row row1 = Draw(kDefaults, 1, Grey(kWidth, 200));
    const std::set<int32_t> a1 = Union(Every(4, 0, kWidth), Every(4, 1, kWidth));
    const std::set<int32_t> b1 = Union(Every(14, 0, kWidth), Every(14, 1, kWidth));
    std::set<int32_t> both1;
    for (int32_t x : a1)
        if (b1.count(x)) both1.insert(x);
    EXPECT_EQ(ColumnsAt(row1, 50), both1);
    EXPECT_EQ(Union(ColumnsAt(row1, 100), both1), Union(a1, b1));
    // (0, 0), (0, 1) and (1, 1) are halved twice.
    EXPECT_EQ(row0[0], 50);
    EXPECT_EQ(row1[0], 50);
    EXPECT_EQ(row1[3], 50);
}

TEST(LinePatternRow, OriginLiesOnEveryFamilyOfEverySet) {
    for (int32_t family = 0; family < kLineFamilies; ++family) {
        for (int32_t scale : {1, 3, 8}) {
            for (int32_t spacing : {1, 7, 50}) {
                SCOPED_TRACE(testing::Message() << "family " << family << " scale " << scale
                                                << " spacing " << spacing);
                EXPECT_EQ(Draw(Only(family, spacing, 0, scale), 0, Grey(1, 200))[0], 100);
                EXPECT_EQ(Draw(Only(family, 0, spacing, scale), 0, Grey(1, 200))[0], 100);
                EXPECT_EQ(Draw(Only(family, spacing, 29, scale), 0, Grey(1, 200))[0], 50);
            }
        }
    }
}

// Spacing 1, and spacing 2 with scale 1, put every value of L on a line.
TEST(LinePatternRow, SmallSpacingsChangeEveryPixelOnce) {
    const std::pair<int32_t, int32_t> spacingAndScale[] = {{1, 1}, {1, 5}, {2, 1}};
    for (auto [spacing, scale] : spacingAndScale) {
        for (int32_t family = 0; family < kLineFamilies; ++family) {
            for (int32_t y : {0, 1, 5, 1000}) {
                const Row row = Draw(Only(family, spacing, 0, scale), y, Grey(300, 200));
                EXPECT_EQ(ColumnsAt(row, 100), Every(1, 0, 300))
                    << spacing << " x " << scale << " family " << family << " row " << y;
            }
        }
    }
    LinePatternOptions all = Only(0, 1, 0, 1);
    all.families[1] = all.families[2] = all.families[3] = 1;  // still once only
    EXPECT_EQ(ColumnsAt(Draw(all, 3, Grey(40, 200)), 100), Every(1, 0, 40));
    // Spacing 2 with scale 2: L = x on "120 degrees" in row 0 leaves one value in four.
    const Row row = Draw(Only(2, 2, 0, 2), 0, Grey(40, 200));
    EXPECT_EQ(ColumnsAt(row, 200), Every(4, 3, 40));
}

// "60 degrees" alone with P = 8, s = 1: column 0 has L = -y.
TEST(LinePatternRow, NegativeLineValuesInColumnZero) {
    const std::set<int32_t> changed = {0, 7, 8, 15, 16, 23, 24};
    for (int32_t y = 0; y < 26; ++y) {
        const Row row = Draw(Only(1, 8, 0, 1), y, Grey(3, 200));
        EXPECT_EQ(row[0], changed.count(y) ? 100 : 200) << "row " << y;
    }
    // Row 7: r = 6 reaches the threshold (8 - 1) x 1 - 1; row 9: r = 0 does not.
    EXPECT_TRUE(OnLine(-7, 8, 1));
    EXPECT_FALSE(OnLine(-9, 8, 1));
}

TEST(LinePatternRow, NothingOnLeavesTheRow) {
    Row row(3 * 500);
    for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 37 + 11);
    LinePatternOptions off = kDefaults;
    off.families[0] = off.families[1] = 0;
    LinePatternOptions notOne = kDefaults;  // a family is on only when exactly 1
    notOne.families[0] = notOne.families[1] = notOne.families[2] = 2;
    notOne.families[3] = -1;
    LinePatternOptions noSpacing = kDefaults;
    noSpacing.spacingA = noSpacing.spacingB = 0;
    for (const LinePatternOptions& options : {off, notOne, noSpacing})
        for (int32_t y : {0, 1, 77}) EXPECT_EQ(Draw(options, y, row), row);
}

TEST(LinePatternRow, MethodsOnceAndAtCrossings) {
    struct Case {
        int32_t method;
        uint8_t in, once, twice;
    };
    const Case cases[] = {
        {kLineDarken, 201, 100, 50},  {kLineDarken, 1, 0, 0},       {kLineDarken, 255, 127, 63},
        {kLineLighten, 0, 127, 191},  {kLineLighten, 100, 177, 216}, {kLineLighten, 255, 255, 255},
        {kLineInvert, 0, 255, 0},     {kLineInvert, 77, 178, 77},
        {4, 77, 77, 77},              {65535, 77, 77, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method << " v " << int(c.in));
        EXPECT_EQ(LineMethodByte(c.method, c.in, 9), c.once);
        EXPECT_EQ(LineMethodByte(c.method, c.once, 9), c.twice);
        // Row 0, "30 degrees", P = 4 for A and 6 for B: x = 0 lies on both,
        // x = 2 on A only, x = 3 on B only, x = 1 on neither.
        const Row row = Draw(Only(0, 4, 6, 1, c.method), 0, Grey(4, c.in));
        EXPECT_EQ((Row{row[0], row[3], row[6], row[9]}), (Row{c.twice, c.in, c.once, c.once}));
    }
}

// Two families of one set meet at the origin: inverted once. Sets A and B
// meet there too: inverted twice, so as it was.
TEST(LinePatternRow, InvertAtCrossings) {
    LinePatternOptions twoFamilies = Only(0, 5, 0, 2, kLineInvert);
    twoFamilies.families[3] = 1;
    const Row pixel = {10, 20, 30};
    EXPECT_EQ(Draw(twoFamilies, 0, pixel), (Row{245, 235, 225}));
    twoFamilies.spacingB = 9;
    EXPECT_EQ(Draw(twoFamilies, 0, pixel), pixel);
}

TEST(LinePatternRow, PaintWritesBlueGreenRed) {
    EXPECT_EQ(Draw(Only(0, 8, 0, 1, kLinePaint), 0, Row{1, 2, 3}), (Row{150, 255, 180}));
    const PaintBytes split = SplitPaintColor(0xFF123456);  // the top byte is not a channel
    EXPECT_EQ(Row(split.bytes, split.bytes + 3), (Row{0x12, 0x34, 0x56}));
    LinePatternOptions both = Only(2, 8, 5, 1, kLinePaint);
    both.paintColor = 0x00010203;
    EXPECT_EQ(Draw(both, 0, Row{200, 200, 200}), (Row{1, 2, 3}));
}

// Only a damaged record holds these: a scale below 1 switches both sets off,
// a negative spacing its own set.
TEST(LinePatternRow, DamagedRecordsSwitchSetsOff) {
    const Row grey = Grey(50, 200);
    for (int32_t scale : {0, -1, -8, INT_MIN}) {
        LinePatternOptions options = kDefaults;
        options.scale = scale;
        for (int32_t y : {0, 1, 33}) EXPECT_EQ(Draw(options, y, grey), grey) << scale;
    }
    LinePatternOptions negativeA = kDefaults;
    negativeA.spacingA = -8;
    EXPECT_EQ(ColumnsAt(Draw(negativeA, 0, grey), 100), Every(14, 0, 50));
    LinePatternOptions negativeB = kDefaults;
    negativeB.spacingB = INT_MIN;
    EXPECT_EQ(ColumnsAt(Draw(negativeB, 0, grey), 100), Every(4, 0, 50));
    EXPECT_FALSE(LineSetOn(0, 1));
    EXPECT_FALSE(LineSetOn(1, 0));
    EXPECT_TRUE(LineSetOn(INT_MAX, INT_MAX));
}

// Both cases of the test agree with the non-negative remainder of exact
// arithmetic, up to the largest spacings, scales and forms there are.
TEST(OnLine, MatchesExactArithmetic) {
    const int64_t extreme = 3 * int64_t(INT_MAX);
    const int64_t values[] = {0, 1, 2, 7, 8, 9, -1, -2, -6, -7, -8, -9, INT_MAX, INT_MIN,
                              int64_t(INT_MAX) + 1, extreme, -extreme, -2 * int64_t(INT_MAX)};
    const int32_t sizes[] = {1, 2, 3, 8, 50, 1000, INT_MAX - 1, INT_MAX};
    for (int64_t l : values)
        for (int32_t spacing : sizes)
            for (int32_t scale : sizes)
                EXPECT_EQ(OnLine(l, spacing, scale), OnLineExactly(l, spacing, scale))
                    << l << " " << spacing << " " << scale;
}

// The largest record values and rows near 2^31: every form and period
// product stays exact. With P = s = 2^31 - 1, the lines are 0 <= L <= s.
TEST(LinePatternRow, ExtremeRecordAndRowIndex) {
    constexpr int32_t kWidth = 600;
    for (int32_t y : {INT_MAX, INT_MAX - 1, INT_MAX / 2, INT_MAX / 2 + 1}) {
        for (int32_t family = 0; family < kLineFamilies; ++family) {
            const Row row = Draw(Only(family, INT_MAX, 0, INT_MAX), y, Grey(kWidth, 200));
            for (int32_t x = 0; x < kWidth; ++x) {
                const __int128 l = __int128(kLineForms[family].x) * x + __int128(kLineForms[family].y) * y;
                ASSERT_EQ(row[3 * x], l >= 0 && l <= INT_MAX ? 100 : 200)
                    << "row " << y << " family " << family << " x " << x;
            }
        }
    }
}

// The fast form against the direct rule on random records, rows and widths:
// negative L, crossings of families and sets, block edges, damaged values.
TEST(LinePatternRow, FastFormEqualsDirectForm) {
    std::mt19937 random(20240611);
    const auto pick = [&](std::initializer_list<int32_t> rare, int32_t low, int32_t high) {
        if (random() % 8 == 0) return *(rare.begin() + random() % rare.size());
        return int32_t(low + int32_t(random() % uint32_t(high - low + 1)));
    };
    for (int trial = 0; trial < 3000; ++trial) {
        LinePatternOptions options;
        options.spacingA = pick({-1, INT_MIN, INT_MAX, 1000, 65536}, 0, 50);
        options.spacingB = pick({-3, INT_MIN, INT_MAX, 257, 100000}, 0, 50);
        options.scale = pick({0, -1, INT_MIN, INT_MAX, 9, 300}, 1, 8);
        for (int32_t& flag : options.families) flag = pick({2, -1, INT_MAX}, 0, 1);
        options.method = pick({4, 65535}, 0, 3);
        options.paintColor = uint32_t(random());
        const int32_t y = pick({INT_MAX, INT_MAX - 3, 1 << 30}, 0, 2000);
        const int32_t width = pick({0, 1, 255, 256, 257, 513}, 0, 700);
        Row row(size_t(width) * 3);
        for (uint8_t& byte : row) byte = uint8_t(random());
        SCOPED_TRACE(testing::Message()
                     << "trial " << trial << ": A " << options.spacingA << " B " << options.spacingB
                     << " scale " << options.scale << " method " << options.method << " row " << y
                     << " width " << width);
        Draw(options, y, row);
        if (HasFailure()) break;
    }
}

}  // namespace

// A part of a row drawn from its own column gives the bytes of those columns
// of the whole row: periods within a block, beyond a block, everywhere-on,
// both sets crossing, and rows and columns where L is negative or large.
TEST(LinePatternRowFrom, PartsOfARowMatchTheWholeRow) {
    const LinePatternOptions cases[] = {
        kDefaults,
        {3, 50, 8, {1, 1, 1, 1}, kLineInvert, 0x0096FFB4},
        {1, 0, 1, {0, 1, 0, 1}, kLinePaint, 0x00123456},
        {7, 9, 2, {1, 0, 1, 0}, kLineLighten, 0x0096FFB4},
    };
    std::mt19937 random(7);
    Row whole(3 * 1000);
    for (uint8_t& byte : whole) byte = uint8_t(random());
    for (const LinePatternOptions& options : cases) {
        auto run = std::make_unique<LinePatternRun>();
        PrepareLinePatternRun(*run, options);
        for (int32_t y : {0, 5, 399, INT32_MAX - 1}) {
            Row drawn = whole;
            LinePatternRow(*run, y, 1000, drawn.data());
            for (int32_t x : {1, 64, 255, 257, 999}) {
                const int32_t width = std::min(300, 1000 - x);
                Row part(whole.begin() + 3 * x, whole.begin() + 3 * (x + width));
                LinePatternRowFrom(*run, x, y, width, part.data());
                EXPECT_TRUE(std::equal(part.begin(), part.end(), drawn.begin() + 3 * x))
                    << "row " << y << " column " << x << " spacing " << options.spacingA;
            }
        }
    }
}
