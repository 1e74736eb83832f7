// Saves that do not happen are said on standard error, with the exit status
// of the command unchanged, and leave the former file as it was; a FIFO in
// place of the settings file is never waited on.
#include <sys/mount.h>
#include <sys/stat.h>

#include "tests/e2e/host_process.h"

namespace {

const std::string kRecord = std::string("\x03\x00\x00\x00\x04\x03\x02\x01", 8);

struct SaveCase {
    const char* what;
    std::string folder;  // as given to --settings-dir, relative to work
    std::string reason;
};

void ExpectNotSaved(const HostResult& options, const HostResult& settings, const std::string& reason) {
    EXPECT_EQ(options.status, 0);
    EXPECT_EQ(options.out, "result 1\n");
    EXPECT_EQ(options.err, "ormel-host: OK: settings not saved: " + reason + "\n");
    EXPECT_EQ(settings.status, 2);
    EXPECT_EQ(settings.out, "");
    EXPECT_EQ(settings.err, "ormel-host: settings not saved: " + reason + "\n");
}

class SaveTest : public HostTest {
protected:
    // OK after a step right in the dialog, then the same change without one.
    std::pair<HostResult, HostResult> SaveBothWays(const std::string& folder) {
        WriteFile(work / "ok.script", "scroll 1001 lineright\nclick 1\n");
        const HostResult options =
            Host({"options", "ORMEL_04", "--settings-dir", folder, "--script", "ok.script"});
        const HostResult settings = Host({"settings", "ORMEL_04", "--settings-dir", folder, "levelIndex=3"});
        return {options, settings};
    }
};

TEST_F(SaveTest, ASaveThatCannotHappenIsSaidWithItsReason) {
    fs::create_directories(work / "s" / "ormel_04.dat");
    std::string deep(244 - 1, 'd');  // 244 with its separator: 256 with the name
    fs::create_directories(work / deep);
    const SaveCase cases[] = {
        {"a folder in the file's place", "s/", "s/ormel_04.dat is a folder"},
        {"a path over 255 characters", deep + "/", "the path is longer than 255 characters"},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [options, settings] = SaveBothWays(c.folder);
        ExpectNotSaved(options, settings, c.reason);
    }
    EXPECT_TRUE(fs::is_empty(work / "s" / "ormel_04.dat"));
    EXPECT_TRUE(fs::is_empty(work / deep));
    // Cancel saves nothing and says so; OK that saves says where.
    WriteFile(work / "cancel.script", "click 2\n");
    HostResult run = Host({"options", "ORMEL_04", "--settings-dir", "t/", "--script", "cancel.script"});
    EXPECT_EQ(run.err, "ormel-host: Cancel: settings not changed\n");
    run = Host({"options", "ORMEL_04", "--settings-dir", "t/", "--script", "ok.script"});
    EXPECT_EQ(run.err, "ormel-host: OK: settings saved to t/ormel_04.dat\n");
    EXPECT_EQ(FilesIn(work / "t"), std::set<std::string>{"ormel_04.dat"});
}

// A settings folder on a full file system: no save gets its bytes down, and
// the former file stays byte for byte, with nothing beside it. Needs root to
// mount the file system.
TEST_F(SaveTest, AFullDiskKeepsTheFormerFile) {
    const fs::path full = work / "full";
    fs::create_directories(full);
    // One page: the former file's few bytes fill it.
    if (mount("tmpfs", full.c_str(), "tmpfs", 0, "size=4k,nr_inodes=16") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (not root?)";
    WriteFile(full / "ormel_04.dat", kRecord);
    const auto [options, settings] = SaveBothWays("full/");
    const std::set<std::string> left = FilesIn(full);
    const std::string kept = ReadFile(full / "ormel_04.dat");
    umount(full.c_str());
    ExpectNotSaved(options, settings, "the disk is full");
    EXPECT_EQ(kept, kRecord);
    EXPECT_EQ(left, std::set<std::string>{"ormel_04.dat"});
}

// A FIFO with no writer where the settings file should be is no file to
// load: runs and listings use the defaults at once, and OK replaces it.
TEST_F(SaveTest, AFifoInTheFilesPlaceIsNeverWaitedOn) {
    ASSERT_EQ(mkfifo((work / "ormel_04.dat").c_str(), 0600), 0);
    const Picture grey = MakePicture(3, 2, 3);
    SavePicture(grey, work / "in.ppm");
    HostResult run = Host({"run", "ORMEL_04", "in.ppm", "out.ppm", "--settings-dir", "./"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(work / "out.ppm"));
    run = Host({"settings", "ORMEL_04", "--settings-dir", "./"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "from the defaults (no ./ormel_04.dat)");
    WriteFile(work / "ok.script", "show 1004\nclick 1\n");
    run = Host({"options", "ORMEL_04", "--settings-dir", "./", "--script", "ok.script"});
    EXPECT_EQ(run.out, "show 1004 4\nresult 1\n");
    EXPECT_TRUE(fs::is_regular_file(work / "ormel_04.dat"));
    EXPECT_EQ(ReadFile(work / "ormel_04.dat"), std::string("\x02\0\0\0\0\0\0\0", 8));
}

}  // namespace
