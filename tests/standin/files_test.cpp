#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/standin/standin.h"
#include "tests/standin/test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr int kReadShared = OF_READ | OF_SHARE_DENY_WRITE;
constexpr int kWrite = 1;
constexpr int kReadWrite = 2;

class Files : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "standin-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string PathOf(const char* name) const { return (dir / name).string(); }
    std::string Make(const char* name, const std::string& content) const {
        std::ofstream(PathOf(name), std::ios::binary) << content;
        return PathOf(name);
    }
    static std::string Content(const std::string& path) {
        const auto bytes = ReadFileBytes(path);
        return {bytes.begin(), bytes.end()};
    }

    fs::path dir;
};

TEST_F(Files, ReadGivesWhatTheFileHoldsAndNoMore) {
    const auto path = Make("short.dat", "abcde");
    HFILE file = _lopen(path.c_str(), kReadShared);
    ASSERT_NE(file, HFILE_ERROR);
    char buffer[12];
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), 5u);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "abcdezzzzzzz");
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), 0u);
    // Opened for reading only.
    EXPECT_EQ(_lwrite(file, "x", 1), UINT(HFILE_ERROR));
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(Content(path), "abcde");
}

TEST_F(Files, OpenRefusesWhatIsNotAnOpenableFile) {
    Make("present.dat", "x");
    fs::create_directory(dir / "folder");
    struct Case {
        const char* name;
        int mode;
    } cases[] = {
        {"missing.dat", kReadShared},
        {"folder", kReadShared},
        {"folder", kReadWrite},
        {"missing/present.dat", kReadShared},
        {"present.dat", 3},  // no such access mode
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(_lopen(PathOf(c.name).c_str(), c.mode), HFILE_ERROR);
    }
    EXPECT_EQ(_lcreat(PathOf("folder").c_str(), 0), HFILE_ERROR);
    EXPECT_EQ(_lcreat(PathOf("missing/new.dat").c_str(), 0), HFILE_ERROR);
}

TEST_F(Files, WriteModesKeepTheFileAndWriteFromItsStart) {
    for (int mode : {kWrite, kReadWrite, kWrite | OF_SHARE_DENY_WRITE}) {
        SCOPED_TRACE(mode);
        const auto path = Make("old.dat", "0123456789");
        HFILE file = _lopen(path.c_str(), mode);
        ASSERT_NE(file, HFILE_ERROR);
        EXPECT_EQ(_lwrite(file, "ab", 2), 2u);
        EXPECT_EQ(_lclose(file), 0);
        EXPECT_EQ(Content(path), "ab23456789");
    }
}

TEST_F(Files, CreateMakesOrTruncates) {
    const auto path = Make("settings.dat", std::string(144, 'q'));
    HFILE file = _lcreat(path.c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(_lwrite(file, "\x01\x00\x02", 3), 3u);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(Content(path), std::string("\x01\x00\x02", 3));

    const auto fresh = PathOf("fresh.dat");
    file = _lcreat(fresh.c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(fs::file_size(fresh), 0u);
}

TEST_F(Files, AFailedWriteLeavesOnlyItsFirstBytes) {
    const auto path = PathOf("failing.dat");
    HFILE file = _lcreat(path.c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    standin::FailNextWrite(3);
    EXPECT_EQ(_lwrite(file, "ABCDEFGH", 8), UINT(HFILE_ERROR));
    EXPECT_EQ(Content(path), "ABC");
    // Only the next write fails.
    EXPECT_EQ(_lwrite(file, "xy", 2), 2u);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(Content(path), "ABCxy");

    file = _lcreat(path.c_str(), 0);
    standin::FailNextWrite(0);
    EXPECT_EQ(_lwrite(file, "ABCDEFGH", 8), UINT(HFILE_ERROR));
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(Files, ClosedHandlesAreRefused) {
    const auto path = Make("closed.dat", "abc");
    HFILE file = _lopen(path.c_str(), kReadShared);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lclose(file), 0);
    char buffer[4];
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), UINT(HFILE_ERROR));
    EXPECT_EQ(_lwrite(file, "x", 1), UINT(HFILE_ERROR));
    EXPECT_EQ(_lclose(file), HFILE_ERROR);
    EXPECT_EQ(_lclose(HFILE_ERROR), HFILE_ERROR);
}

TEST_F(Files, MoveReplacesOnlyWhenAskedAndDeleteRemoves) {
    const auto from = Make("pending.dat", "new");
    const auto to = Make("settings.dat", "old");
    EXPECT_FALSE(MoveFileExA(from.c_str(), to.c_str(), 0));
    EXPECT_EQ(Content(from), "new");
    EXPECT_EQ(Content(to), "old");

    EXPECT_TRUE(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Content(to), "new");
    EXPECT_FALSE(fs::exists(from));
    EXPECT_FALSE(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));

    fs::create_directory(dir / "folder");
    EXPECT_FALSE(MoveFileExA(to.c_str(), PathOf("folder").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_TRUE(fs::exists(to));

    EXPECT_TRUE(DeleteFileA(to.c_str()));
    EXPECT_FALSE(fs::exists(to));
    EXPECT_FALSE(DeleteFileA(to.c_str()));
    EXPECT_FALSE(DeleteFileA(PathOf("folder").c_str()));
}

}  // namespace
