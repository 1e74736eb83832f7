// The settings file as a run sees it: defaults, short, long and empty files,
// the path rule and its limits.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/frame/plugin_module.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> bytes;
    for (int v : values) bytes.push_back(uint8_t(v));
    return bytes;
}

std::vector<uint8_t> LittleEndian(std::initializer_list<int32_t> words) {
    std::vector<uint8_t> bytes;
    for (int32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(w) >> (8 * i)));
    return bytes;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

uint8_t Pixel;
RowProc GetRowVariable = [](int32_t, int32_t, int32_t, void* buffer, int32_t) -> int32_t {
    std::memset(buffer, Pixel, 3);
    return 0;
};
RowProc PutRowVariable = [](int32_t, int32_t, int32_t, void* buffer, int32_t) -> int32_t {
    Pixel = *static_cast<uint8_t*>(buffer);
    return 0;
};

// Posterize's settings drive what one byte becomes, so a run shows the
// levelIndex that was loaded.
class PosterizeSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ormel-settings-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        settingsDir = dir.string() + "/";
        plugin = LoadPlugin(ORMEL_04_PATH);
        ASSERT_NE(plugin.proc, nullptr);
        window = standin::RegisterWindow([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    }
    void TearDown() override {
        standin::UnregisterWindow(window);
        FreeLibrary(plugin.module);
        fs::remove_all(dir);
    }

    // The level that byte v ends at after a run with the given settingsDir.
    int RunOn(uint8_t v, const std::string& directory) {
        Pixel = v;
        const ImageExtent extent{1, 1};
        EXPECT_EQ(plugin.proc(window, &extent, &PutRowVariable, &GetRowVariable, directory.c_str()), 1);
        return Pixel;
    }
    int RunOn(uint8_t v) { return RunOn(v, settingsDir); }

    fs::path dir;
    std::string settingsDir;
    PluginModule plugin;
    HWND window = nullptr;
};

// 130 lands on a different level for 2, 3 and 4 levels per channel.
constexpr uint8_t kProbe = 130;
constexpr int kTwoLevels = 255, kThreeLevels = 127, kFourLevels = 171, kTenLevels = 144;

TEST_F(PosterizeSettingsTest, NoFileRunsWithTheDefaults) {
    EXPECT_EQ(RunOn(kProbe), kFourLevels);
    EXPECT_FALSE(fs::exists(dir / "ormel_04.dat"));
}

TEST_F(PosterizeSettingsTest, FileValuesReplaceTheRecord) {
    WriteFile(dir / "ormel_04.dat", LittleEndian({8, 0}));
    EXPECT_EQ(RunOn(kProbe), kTenLevels);
    // A longer file gives only its first eight bytes.
    WriteFile(dir / "ormel_04.dat", LittleEndian({1, 0, 7, 7}));
    EXPECT_EQ(RunOn(kProbe), kThreeLevels);
}

// An empty file opens, so no defaults: the record keeps what it held, which is
// all zero right after loading (two levels).
TEST_F(PosterizeSettingsTest, EmptyFileKeepsTheRecordAsItWas) {
    WriteFile(dir / "ormel_04.dat", {});
    EXPECT_EQ(RunOn(kProbe), kTwoLevels);
    WriteFile(dir / "ormel_04.dat", LittleEndian({1, 0}));
    EXPECT_EQ(RunOn(kProbe), kThreeLevels);
    WriteFile(dir / "ormel_04.dat", {});
    EXPECT_EQ(RunOn(kProbe), kThreeLevels);
}

TEST_F(PosterizeSettingsTest, ShortFileReplacesOnlyItsLeadingBytes) {
    WriteFile(dir / "ormel_04.dat", LittleEndian({0x0100, 0}));  // 258 levels: unusable
    EXPECT_EQ(RunOn(kProbe), kProbe);
    WriteFile(dir / "ormel_04.dat", Bytes({8}));  // low byte only: 0x0108, still unusable
    EXPECT_EQ(RunOn(kProbe), kProbe);
    WriteFile(dir / "ormel_04.dat", Bytes({1, 0}));  // two low bytes: 1
    EXPECT_EQ(RunOn(kProbe), kThreeLevels);
}

TEST_F(PosterizeSettingsTest, DirectoryWithoutSeparatorGluesTheName) {
    fs::create_directories(dir / "plugins");
    WriteFile(dir / "pluginsormel_04.dat", LittleEndian({0, 0}));
    WriteFile(dir / "plugins" / "ormel_04.dat", LittleEndian({8, 0}));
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
    WriteFile(longest + "ormel_04.dat", LittleEndian({0, 0}));
    EXPECT_EQ(RunOn(kProbe, longest), kTwoLevels);

    std::string tooLong = longest.substr(0, 242) + "e/";
    fs::create_directories(tooLong);
    WriteFile(tooLong + "ormel_04.dat", LittleEndian({0, 0}));
    EXPECT_EQ(RunOn(kProbe, tooLong), kFourLevels);
}

TEST_F(PosterizeSettingsTest, DamagedLevelIndexNeverLeavesTheByteRange) {
    for (int32_t levelIndex : {INT_MIN, -2, -1, 254, INT_MAX}) {
        WriteFile(dir / "ormel_04.dat", LittleEndian({levelIndex, 0}));
        for (int v : {0, 130, 255}) EXPECT_EQ(RunOn(uint8_t(v)), v) << levelIndex;
    }
}

}  // namespace
