// Settings files as the plug-ins and ormel-host read and write them: a save
// that fails at any step, races another, or meets a link leaves a whole
// record and nothing else; a load opens only a regular file, never waiting.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

#include "frame/settings_file.h"
#include "platform/standin/standin.h"
#include "tests/frame/plugin_fixture.h"

namespace {

class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ormel-file-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "ormel_04.dat").string();
    }
    void TearDown() override {
        standin::ClearFileFaults();
        fs::remove_all(dir);
    }
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir))
            names.insert(entry.path().filename().string());
        return names;
    }
    static DWORD Save(const std::string& to, const Bytes& bytes) {
        return WriteSettingsFile(to.c_str(), bytes.data(), DWORD(bytes.size()));
    }

    fs::path dir;
    std::string path;
};

const Bytes kOld = Words({3, 0x01020304});
const Bytes kNew = Words({7, 0x0A0B0C0D});

TEST_F(SettingsFileTest, ASaveReplacesTheFileWithExactlyTheRecord) {
    EXPECT_EQ(Save(path, kNew), 0u);
    EXPECT_EQ(ReadFile(path), kNew);
    WriteFile(path, Words({1, 2, 3, 4}));  // a longer file: replaced whole
    EXPECT_EQ(Save(path, kOld), 0u);
    EXPECT_EQ(ReadFile(path), kOld);
    EXPECT_EQ(Entries(), std::set<std::string>{"ormel_04.dat"});
}

// Each step failing in turn, with and without a former file: the error comes
// back, the former file stays byte for byte, and no temporary is left.
TEST_F(SettingsFileTest, AFailureAtAnyStepKeepsTheFormerFileAndLeavesNothing) {
    using standin::FileCall;
    const struct {
        const char* what;
        FileCall call;
        DWORD error;
        DWORD bytesWritten;
    } faults[] = {
        {"create", FileCall::Create, ERROR_ACCESS_DENIED, 0},
        {"write nothing", FileCall::Write, ERROR_DISK_FULL, 0},
        {"short write", FileCall::Write, ERROR_DISK_FULL, 5},
        {"flush", FileCall::Flush, ERROR_DISK_FULL, 0},
        {"close", FileCall::Close, ERROR_DISK_FULL, 0},
        {"move", FileCall::Move, ERROR_WRITE_PROTECT, 0},
    };
    for (const auto& fault : faults) {
        for (bool former : {true, false}) {
            SCOPED_TRACE(std::string(fault.what) + (former ? ", former file" : ", no file"));
            fs::remove(path);
            if (former) WriteFile(path, kOld);
            standin::FailNextFileCall(fault.call, fault.error, fault.bytesWritten);
            EXPECT_EQ(Save(path, kNew), fault.error);
            EXPECT_EQ(ReadFile(path), former ? std::optional<Bytes>(kOld) : std::nullopt);
            EXPECT_EQ(Entries(), former ? std::set<std::string>{"ormel_04.dat"} : std::set<std::string>{});
            // Trying the save without its move meets the same failure, except
            // for the move itself, and leaves nothing either.
            standin::FailNextFileCall(fault.call, fault.error, fault.bytesWritten);
            EXPECT_EQ(TrySettingsFile(path.c_str(), kNew.data(), DWORD(kNew.size())),
                      fault.call == FileCall::Move ? 0u : fault.error);
            standin::ClearFileFaults();
            EXPECT_EQ(ReadFile(path), former ? std::optional<Bytes>(kOld) : std::nullopt);
            EXPECT_EQ(Entries().size(), former ? 1u : 0u);
        }
    }
}

// A move that Windows refuses while another process holds the file is tried
// again for a while: refused ten times in a row, the save still happens;
// refused every time, the error stands and the former file is kept.
TEST_F(SettingsFileTest, AMoveRefusedWhileTheFileIsHeldIsTriedAgain) {
    for (const DWORD error : {DWORD(ERROR_ACCESS_DENIED), DWORD(ERROR_SHARING_VIOLATION)}) {
        SCOPED_TRACE(error);
        WriteFile(path, kOld);
        standin::FailFileCalls(standin::FileCall::Move, error, 10);
        EXPECT_EQ(Save(path, kNew), 0u);
        EXPECT_EQ(ReadFile(path), kNew);
        standin::FailFileCalls(standin::FileCall::Move, error, 11);
        EXPECT_EQ(Save(path, kOld), error);
        standin::ClearFileFaults();
        EXPECT_EQ(ReadFile(path), kNew);
        EXPECT_EQ(Entries(), std::set<std::string>{"ormel_04.dat"});
    }
}

// A temporary name that is taken is never opened: the save takes another.
TEST_F(SettingsFileTest, ATakenTemporaryNameIsPassedOver) {
    WriteFile(path, kOld);
    standin::FailNextFileCall(standin::FileCall::Create, ERROR_FILE_EXISTS);
    EXPECT_EQ(Save(path, kNew), 0u);
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_EQ(Entries(), std::set<std::string>{"ormel_04.dat"});
}

// A link at the file is replaced by the record itself; a link planted at the
// name that saves once wrote first is never written through.
TEST_F(SettingsFileTest, LinksAreNeverWrittenThrough) {
    const fs::path target = dir / "target.dat";
    WriteFile(target, kOld);
    fs::create_symlink(target, path);
    fs::create_symlink(target, path + ".new");
    EXPECT_EQ(Save(path, kNew), 0u);
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_TRUE(fs::is_symlink(path + ".new"));
    EXPECT_EQ(Entries(), (std::set<std::string>{"ormel_04.dat", "ormel_04.dat.new", "target.dat"}));
}

// Two processes saving as fast as they can while one of them reads: every
// read finds one of the two records whole.
TEST_F(SettingsFileTest, RacingSavesLeaveOneWholeRecord) {
    constexpr int kSaves = 1000;
    ASSERT_EQ(Save(path, kOld), 0u);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failed = 0;
        for (int i = 0; i < kSaves; ++i) failed += Save(path, kOld) != 0;
        _exit(failed == 0 ? 0 : 1);
    }
    int reads = 0, torn = 0;
    for (int i = 0; i < kSaves; ++i) {
        EXPECT_EQ(Save(path, kNew), 0u);
        for (int j = 0; j < 3; ++j, ++reads) {
            HANDLE file = OpenSettingsFile(path.c_str());
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            uint8_t bytes[16];
            DWORD read = 0;
            EXPECT_TRUE(::ReadFile(file, bytes, sizeof bytes, &read, nullptr));
            CloseHandle(file);
            const Bytes got(bytes, bytes + read);
            torn += got != kOld && got != kNew;
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    EXPECT_EQ(Entries(), std::set<std::string>{"ormel_04.dat"});
}

// The temporary is four characters longer than the file's path: a path of
// 255 characters still saves, a longer one is refused before anything is made.
TEST_F(SettingsFileTest, ThePathLimitHoldsForTheTemporaryToo) {
    std::string folder = dir.string() + "/";
    folder.resize(255 - 12 - 1, 'd');
    folder += "/";
    fs::create_directories(folder);
    const std::string longest = folder + "ormel_04.dat";
    ASSERT_EQ(longest.size(), 255u);
    EXPECT_EQ(Save(longest, kNew), 0u);
    EXPECT_EQ(ReadFile(longest), kNew);
    const std::string longer = folder.substr(0, folder.size() - 1) + "e/";
    fs::create_directories(longer);
    EXPECT_EQ(Save(longer + "ormel_04.dat", kNew), DWORD(ERROR_FILENAME_EXCED_RANGE));
    EXPECT_TRUE(fs::is_empty(longer));
}

// What OpenSettingsFile refuses, each at once: no file, a folder, a FIFO
// with no writer, a device.
TEST_F(SettingsFileTest, OnlyARegularFileOpensForLoading) {
    WriteFile(path, kOld);
    fs::create_symlink(path, dir / "link.dat");
    for (const fs::path& file : {fs::path(path), dir / "link.dat"}) {
        HANDLE opened = OpenSettingsFile(file.c_str());
        EXPECT_NE(opened, INVALID_HANDLE_VALUE) << file;
        CloseHandle(opened);
    }
    fs::create_directory(dir / "folder.dat");
    ASSERT_EQ(mkfifo((dir / "fifo.dat").c_str(), 0600), 0);
    for (const fs::path& file : {dir / "missing.dat", dir / "folder.dat", dir / "fifo.dat", fs::path("/dev/zero")})
        EXPECT_EQ(OpenSettingsFile(file.c_str()), INVALID_HANDLE_VALUE) << file;
}

}  // namespace
