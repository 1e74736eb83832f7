// The settings file as a run sees it: defaults, short, long and empty files,
// the path rule and its limits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <climits>
#include <string>

#include "tests/frame/plugin_fixture.h"

namespace {

// Runs a plug-in over a one-pixel image, so a run shows the settings it loaded.
class SettingsRunTest : public PluginFixture {
protected:
    void Use(const char* path) {
        plugin = Load(path);
        ASSERT_NE(plugin.proc, nullptr);
    }
    Pixel RunPixel(Pixel pixel, const std::string& directory) {
        return RunOnPixel(plugin, pixel, directory);
    }

    PluginExports plugin;
};

// Posterize's levelIndex decides what one byte becomes.
class PosterizeSettingsTest : public SettingsRunTest {
protected:
    void SetUp() override {
        SettingsRunTest::SetUp();
        Use(ORMEL_04_PATH);
    }
    int RunOn(uint8_t v, const std::string& directory) { return RunPixel({v, v, v}, directory)[0]; }
    int RunOn(uint8_t v) { return RunOn(v, settingsDir); }
};

// 130 lands on a different level for 2, 3 and 4 levels per channel.
constexpr uint8_t kProbe = 130;
constexpr int kTwoLevels = 255, kThreeLevels = 127, kFourLevels = 171, kTenLevels = 144;

TEST_F(PosterizeSettingsTest, NoFileRunsWithTheDefaults) {
    EXPECT_EQ(RunOn(kProbe), kFourLevels);
    EXPECT_FALSE(fs::exists(dir / "ormel_04.dat"));
}

TEST_F(PosterizeSettingsTest, FileValuesReplaceTheRecord) {
    WriteFile(dir / "ormel_04.dat", Words({8, 0}));
    EXPECT_EQ(RunOn(kProbe), kTenLevels);
    // A longer file gives only its first eight bytes.
    WriteFile(dir / "ormel_04.dat", Words({1, 0, 7, 7}));
    EXPECT_EQ(RunOn(kProbe), kThreeLevels);
}

// An empty file opens, so no defaults: the record keeps what it held, which is
// all zero right after loading (two levels).
TEST_F(PosterizeSettingsTest, EmptyFileKeepsTheRecordAsItWas) {
    WriteFile(dir / "ormel_04.dat", {});
    EXPECT_EQ(RunOn(kProbe), kTwoLevels);
    WriteFile(dir / "ormel_04.dat", Words({1, 0}));
    EXPECT_EQ(RunOn(kProbe), kThreeLevels);
    WriteFile(dir / "ormel_04.dat", {});
    EXPECT_EQ(RunOn(kProbe), kThreeLevels);
}

TEST_F(PosterizeSettingsTest, ShortFileReplacesOnlyItsLeadingBytes) {
    WriteFile(dir / "ormel_04.dat", Words({0x0100, 0}));  // 258 levels: unusable
    EXPECT_EQ(RunOn(kProbe), kProbe);
    WriteFile(dir / "ormel_04.dat", Bytes({8}));  // low byte only: 0x0108, still unusable
    EXPECT_EQ(RunOn(kProbe), kProbe);
    WriteFile(dir / "ormel_04.dat", Bytes({1, 0}));  // two low bytes: 1
    EXPECT_EQ(RunOn(kProbe), kThreeLevels);
}

// What is not a regular file is a file that cannot be opened: a FIFO with
// no writer is not waited on, a folder is not read.
TEST_F(PosterizeSettingsTest, OnlyARegularFileIsLoaded) {
    ASSERT_EQ(mkfifo((dir / "ormel_04.dat").c_str(), 0600), 0);
    EXPECT_EQ(RunOn(kProbe), kFourLevels);
    fs::remove(dir / "ormel_04.dat");
    fs::create_directory(dir / "ormel_04.dat");
    EXPECT_EQ(RunOn(kProbe), kFourLevels);
}

TEST_F(PosterizeSettingsTest, DirectoryWithoutSeparatorGluesTheName) {
    fs::create_directories(dir / "plugins");
    WriteFile(dir / "pluginsormel_04.dat", Words({0, 0}));
    WriteFile(dir / "plugins" / "ormel_04.dat", Words({8, 0}));
    EXPECT_EQ(RunOn(kProbe, (dir / "plugins").string()), kTwoLevels);
    EXPECT_EQ(RunOn(kProbe, (dir / "plugins").string() + "/"), kTenLevels);
}

// The path buffer holds 255 characters: 243 for the directory plus the
// 12 of the file name. A longer directory is a file that cannot be opened.
TEST_F(PosterizeSettingsTest, OverlongDirectoryMeansDefaults) {
    std::string longest = settingsDir;
    while (longest.size() < 242) longest += "d";
    longest += "/";
    ASSERT_EQ(longest.size(), 243u);
    fs::create_directories(longest);
    WriteFile(longest + "ormel_04.dat", Words({0, 0}));
    EXPECT_EQ(RunOn(kProbe, longest), kTwoLevels);

    std::string tooLong = longest.substr(0, 242) + "e/";
    fs::create_directories(tooLong);
    WriteFile(tooLong + "ormel_04.dat", Words({0, 0}));
    EXPECT_EQ(RunOn(kProbe, tooLong), kFourLevels);
}

TEST_F(PosterizeSettingsTest, DamagedLevelIndexNeverLeavesTheByteRange) {
    for (int32_t levelIndex : {INT_MIN, -2, -1, 254, INT_MAX}) {
        WriteFile(dir / "ormel_04.dat", Words({levelIndex, 0}));
        for (int v : {0, 130, 255}) EXPECT_EQ(RunOn(uint8_t(v)), v) << levelIndex;
    }
}

// A damaged level is held within 0..255 and any hueMode keeps the hue, so no
// byte leaves its range and nothing overflows.
TEST_F(SettingsRunTest, HueColorDamagedRecord) {
    Use(ORMEL_07_PATH);
    const auto record = [](int32_t level, uint32_t target, uint16_t hueMode) {
        Bytes bytes = Words({level, target});
        bytes.resize(76, 0);
        bytes[72] = uint8_t(hueMode);
        bytes[73] = uint8_t(hueMode >> 8);
        return bytes;
    };
    const Pixel red{0, 0, 255};
    const Pixel towardOrange{0, 132, 255};  // the default translation of red
    struct Case {
        int32_t level;
        uint16_t hueMode;
        Pixel out;
    };
    const Case cases[] = {
        {255, 0, towardOrange}, {256, 0, towardOrange}, {INT_MAX, 0, towardOrange},
        {0, 0, red},            {-1, 0, red},           {INT_MIN, 0, red},
        {INT_MAX, 7, red},      {INT_MAX, 65535, red},
    };
    for (const Case& c : cases) {
        WriteFile(dir / "ormel_07.dat", record(c.level, 0x000080FF, c.hueMode));
        EXPECT_EQ(RunPixel(red, settingsDir), c.out) << c.level << " mode " << c.hueMode;
    }
    // Half-saturated (200, 100, 50) under a mode that keeps the hue: only rebuilt.
    WriteFile(dir / "ormel_07.dat", record(1000, 0x000080FF, 2));
    EXPECT_EQ(RunPixel({50, 100, 200}, settingsDir), (Pixel{50, 124, 200}));
}

// Value->Color and Saturation->Color: a 4-byte file replaces the high level
// alone, and damaged levels are held within 0..255 for the run, so nothing
// overflows or wraps when stored.
TEST_F(SettingsRunTest, TwoColorShortFileAndDamagedLevels) {
    const auto record = [](int32_t highLevel, int32_t lowLevel) {
        Bytes bytes = Words({highLevel, lowLevel, 0x00FFFFFF});  // high colour white
        bytes.resize(144, 0);                                    // low colour black
        return bytes;
    };
    const Pixel black{0, 0, 0}, white{255, 255, 255}, red{0, 0, 255}, grey{128, 128, 128};
    const struct {
        const char* path;
        const char* file;
        Pixel fullMeasure, noMeasure;  // m = 255 and m = 0
        Pixel noMeasureByDefaults;
    } plugins[] = {
        {ORMEL_05_PATH, "ormel_05.dat", white, black, Pixel{0, 0, 200}},
        {ORMEL_06_PATH, "ormel_06.dat", red, white, Pixel{224, 255, 255}},
    };
    for (const auto& p : plugins) {
        SCOPED_TRACE(p.file);
        Use(p.path);
        fs::remove(dir / p.file);
        EXPECT_EQ(RunPixel(p.noMeasure, settingsDir), p.noMeasureByDefaults);
        WriteFile(dir / p.file, Words({0}));
        EXPECT_EQ(RunPixel(p.fullMeasure, settingsDir), p.fullMeasure);
        EXPECT_EQ(RunPixel(p.noMeasure, settingsDir), p.noMeasureByDefaults);

        // A full measure under a level of 256 would carry 0 to 256, stored as 0.
        for (int32_t high : {256, INT_MAX}) {
            WriteFile(dir / p.file, record(high, INT_MIN));
            EXPECT_EQ(RunPixel(p.fullMeasure, settingsDir), white) << high;
            EXPECT_EQ(RunPixel(p.noMeasure, settingsDir), p.noMeasure) << high;
        }
        WriteFile(dir / p.file, record(INT_MIN, INT_MAX));
        EXPECT_EQ(RunPixel(p.noMeasure, settingsDir), black);
    }
    // Value->Color's white-over-black pulls on a grey cancel, held levels too.
    Use(ORMEL_05_PATH);
    WriteFile(dir / "ormel_05.dat", record(INT_MAX, 1000));
    EXPECT_EQ(RunPixel(grey, settingsDir), grey);
}

// Burn's defaults and file values through a whole run; a damaged level runs
// as the nearer end of -11..11, never dividing by zero or leaving the range.
TEST_F(SettingsRunTest, BurnLevelFromTheFileOrTheDefault) {
    Use(ORMEL_03_PATH);
    const Pixel grey{128, 128, 128};
    EXPECT_EQ(RunPixel(grey, settingsDir), (Pixel{65, 65, 86}));
    const struct {
        int32_t level;
        Pixel out;
    } cases[] = {
        {1, {113, 65, 77}},  {7, {27, 65, 114}},
        // 11 and beyond: blue divisor 31, red 2169; -11 and beyond: 4080 and 24.
        {11, {0, 65, 121}},  {12, {0, 65, 121}},   {INT_MAX, {0, 65, 121}},
        {-11, {125, 65, 0}}, {-12, {125, 65, 0}},  {INT_MIN, {125, 65, 0}},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "ormel_03.dat", Words({c.level, 0x7777}));
        EXPECT_EQ(RunPixel(grey, settingsDir), c.out) << c.level;
    }
}

// Hi-Light's three strengths, red, green and blue in file order; damaged
// strengths give the formula's bytes held at 12 above and exactly below.
TEST_F(SettingsRunTest, HiLightStrengthsFromTheFileOrTheDefaults) {
    Use(ORMEL_02_PATH);
    const Pixel grey{64, 64, 64};
    EXPECT_EQ(RunPixel(grey, settingsDir), (Pixel{111, 111, 111}));
    const struct {
        int32_t red, green, blue;
        Pixel in, out;
    } cases[] = {
        {5, 0, 0, grey, {111, 111, 142}},
        {0, 0, 5, grey, {142, 111, 111}},
        {1, 2, 3, {50, 100, 200}, {119, 185, 246}},
        // 12 and above: base divisor 15, so 64 + 12288 / 15 holds at 255.
        {12, 13, INT_MAX, grey, {255, 255, 255}},
        // Far below 0 every divisor is beyond its numerator: no lift at all.
        {INT_MIN, INT_MIN, INT_MIN, {50, 100, 200}, {50, 100, 200}},
        {-1, -1, -1, grey, {108, 108, 108}},  // base divisor 275
    };
    for (const auto& c : cases) {
        WriteFile(dir / "ormel_02.dat", Words({c.red, c.green, c.blue}));
        EXPECT_EQ(RunPixel(c.in, settingsDir), c.out) << c.red << "," << c.green << "," << c.blue;
    }
}

}  // namespace
