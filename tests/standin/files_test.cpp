/*
 * Runs the Win32 file calls of the platform layer on real files and checks the outcome twice, by
 * return values and error codes and by looking at the disk with other means. Each test works in a
 * fresh temporary directory that is removed afterwards. Failures can be armed in advance for a
 * kind of call, and that state lies outside the fixture, so it is cleared after each test.
 * GetLastError is read right after the failing call, before another call can replace the code.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/standin/standin.h"
#include "tests/standin/test_files.h"

namespace {

namespace fs = std::filesystem;

class Files : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp needs the six trailing X characters and overwrites them in place, so the pattern
        // is a writable string and dir is set only after the call.
        std::string pattern = (fs::temp_directory_path() / "standin-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // A fault that no call has used up would otherwise hit the next test.
        standin::ClearFileFaults();
        fs::remove_all(dir);
    }

    std::string PathOf(const char* name) const { return (dir / name).string(); }
    // The temporary stream closes at the end of its statement, so the content is on disk before
    // the path is returned. Making an existing name again replaces its content.
    std::string Make(const char* name, const std::string& content) const {
        std::ofstream(PathOf(name), std::ios::binary) << content;
        return PathOf(name);
    }
    static std::string Content(const std::string& path) {
        const auto bytes = ReadFileBytes(path);
        return {bytes.begin(), bytes.end()};
    }
    // Failure is INVALID_HANDLE_VALUE, not null, so callers compare with that. The caller closes
    // the handle.
    static HANDLE Open(const std::string& path, DWORD access = GENERIC_READ,
                       DWORD disposition = OPEN_EXISTING) {
        return CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    static std::string ReadAll(HANDLE file) {
        char buffer[64];
        DWORD read = 0;
        EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
        return std::string(buffer, read);
    }

    fs::path dir;
};

TEST_F(Files, ReadGivesWhatTheFileHoldsAndNoMore) {
    const auto path = Make("short.dat", "abcde");
    HANDLE file = Open(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(file), DWORD(FILE_TYPE_DISK));
    char buffer[12];
    // The filler shows how far the read wrote: 5 of the 12 bytes change and 7 stay 'z'.
    std::memset(buffer, 'z', sizeof buffer);
    DWORD read = 99;
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 5u);
    EXPECT_EQ(std::string(buffer, sizeof buffer), "abcdezzzzzzz");
    // At the end of the file a read still succeeds and only the count of 0 tells the end, so
    // callers must check the count as well as the result.
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u);
    // Opened for reading only.
    DWORD written = 99;
    // The count starts at 99 to show that a refused write sets it to 0.
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(Content(path), "abcde");
}

TEST_F(Files, OpenRefusesWhatIsNotAFileAndReportsWhy) {
    Make("present.dat", "x");
    fs::create_directory(dir / "folder");
    const struct {
        const char* name;
        DWORD access, disposition, error;
    } cases[] = {
        {"missing.dat", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"missing/present.dat", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"present.dat/x", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"folder", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"folder", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
        {"present.dat", GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS},
        {"missing/new.dat", GENERIC_WRITE, CREATE_NEW, ERROR_PATH_NOT_FOUND},
        {"present.dat", 0, OPEN_EXISTING, ERROR_INVALID_PARAMETER},
        {"present.dat", GENERIC_WRITE, 2, ERROR_INVALID_PARAMETER},  // CREATE_ALWAYS: not needed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the code left by the previous row, which could otherwise make this one pass.
        SetLastError(0);
        EXPECT_EQ(Open(PathOf(c.name), c.access, c.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
    }
    // None of the refused opens may have emptied or changed the file.
    EXPECT_EQ(Content(PathOf("present.dat")), "x");
}

// A FIFO opens at once, with no writer, and tells what it is; so does a device.
TEST_F(Files, PipesAndDevicesOpenWithoutWaitingAndSaySo) {
    const auto fifo = PathOf("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A blocking open of a FIFO for reading waits for a writer. None exists here, so such an open
    // would hang the test, not fail it.
    HANDLE file = Open(fifo);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(file), DWORD(FILE_TYPE_PIPE));
    EXPECT_TRUE(CloseHandle(file));
    file = Open("/dev/null");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(file), DWORD(FILE_TYPE_CHAR));
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(Files, CreateNewNeverOpensWhatIsThereNorFollowsALink) {
    const auto target = Make("target.dat", "keep");
    const auto link = PathOf("link.dat");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // The dangling link is the hard case: its target does not exist, so a create that followed the
    // link would succeed and make nowhere.dat.
    const auto dangling = PathOf("dangling.dat");
    ASSERT_EQ(symlink(PathOf("nowhere.dat").c_str(), dangling.c_str()), 0);
    for (const std::string& path : {target, link, dangling}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Open(path, GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    }
    EXPECT_EQ(Content(target), "keep");
    EXPECT_FALSE(fs::exists(PathOf("nowhere.dat")));

    const auto fresh = PathOf("fresh.dat");
    HANDLE file = Open(fresh, GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    // The zero byte in the middle shows that the length decides what is written, not a terminator.
    // The comparison below passes the length 3 for the same reason.
    EXPECT_TRUE(WriteFile(file, "\x01\x00\x02", 3, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(Content(fresh), std::string("\x01\x00\x02", 3));
}

// Each injected failure is taken by the next call of its kind only.
TEST_F(Files, InjectedFailuresHitTheNextCallOfTheirKind) {
    const auto path = PathOf("failing.dat");
    // Armed before an open of an existing file, which must leave it waiting. The CREATE_NEW open
    // then takes it and must leave no file behind.
    standin::FailNextFileCall(standin::FileCall::Create, ERROR_ACCESS_DENIED);
    // Opening an existing file is no create.
    Make("other.dat", "o");
    HANDLE other = Open(PathOf("other.dat"));
    EXPECT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(other));
    EXPECT_EQ(Open(path, GENERIC_WRITE, CREATE_NEW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(fs::exists(path));

    HANDLE file = Open(path, GENERIC_WRITE, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The last argument is how many bytes still get through: of "ABCDEFGH" the first 3 land in the
    // file and are reported in written, although the call fails.
    standin::FailNextFileCall(standin::FileCall::Write, ERROR_DISK_FULL, 3);
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(file, "ABCDEFGH", 8, &written, nullptr));
    EXPECT_EQ(written, 3u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    EXPECT_EQ(Content(path), "ABC");
    // The fault is used up, and writing goes on at offset 3, after the partial data.
    EXPECT_TRUE(WriteFile(file, "xy", 2, &written, nullptr));
    EXPECT_EQ(Content(path), "ABCxy");

    standin::FailNextFileCall(standin::FileCall::Flush, ERROR_DISK_FULL);
    EXPECT_FALSE(FlushFileBuffers(file));
    EXPECT_TRUE(FlushFileBuffers(file));
    standin::FailNextFileCall(standin::FileCall::Close, ERROR_DISK_FULL);
    EXPECT_FALSE(CloseHandle(file));
    // The handle is gone all the same.
    EXPECT_FALSE(CloseHandle(file));
    // The code differs from the injected ERROR_DISK_FULL, so this refusal comes from the handle
    // itself. A failed close must not be repeated.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    standin::FailNextFileCall(standin::FileCall::Move, ERROR_ACCESS_DENIED);
    EXPECT_FALSE(MoveFileExA(path.c_str(), PathOf("moved.dat").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // A failed move leaves the source in place, so the same move can be tried again.
    EXPECT_TRUE(fs::exists(path));
    EXPECT_TRUE(MoveFileExA(path.c_str(), PathOf("moved.dat").c_str(), MOVEFILE_REPLACE_EXISTING));
}

TEST_F(Files, ClosedHandlesAreRefused) {
    const auto path = Make("closed.dat", "abc");
    HANDLE file = Open(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // No file is opened after this, so the old handle value cannot have been given to a newer file
    // when the calls below use it.
    EXPECT_TRUE(CloseHandle(file));
    char buffer[4];
    DWORD count = 0;
    EXPECT_FALSE(ReadFile(file, buffer, sizeof buffer, &count, nullptr));
    EXPECT_FALSE(WriteFile(file, "x", 1, &count, nullptr));
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetFileType(file), DWORD(FILE_TYPE_UNKNOWN));
}

TEST_F(Files, MoveReplacesOnlyWhenAskedAndDeleteRemoves) {
    const auto from = Make("pending.dat", "new");
    const auto to = Make("settings.dat", "old");
    // Without the replace flag an existing target blocks the move, and both files keep their
    // content.
    EXPECT_FALSE(MoveFileExA(from.c_str(), to.c_str(), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
    EXPECT_EQ(Content(from), "new");
    EXPECT_EQ(Content(to), "old");

    // The replaced file's mode stays with its name.
    fs::permissions(to, fs::perms(0640));
    // A plain POSIX rename would bring the source's mode along, so keeping 0640 takes extra work
    // in the move.
    EXPECT_TRUE(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(Content(to), "new");
    EXPECT_EQ(fs::status(to).permissions(), fs::perms(0640));
    EXPECT_FALSE(fs::exists(from));
    // The first move used up the source, so repeating it has nothing to move.
    EXPECT_FALSE(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));

    // A link in the way is replaced itself; what it points at stays.
    const auto target = Make("target.dat", "target");
    const auto link = PathOf("link.dat");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // The name is free again since the move above, so from still holds the right path.
    Make("pending.dat", "fresh");
    EXPECT_TRUE(MoveFileExA(from.c_str(), link.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(Content(link), "fresh");
    EXPECT_EQ(Content(target), "target");

    fs::create_directory(dir / "folder");
    // The replace flag covers files, not directories, and the refused source must survive.
    EXPECT_FALSE(MoveFileExA(to.c_str(), PathOf("folder").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(fs::exists(to));

    EXPECT_TRUE(DeleteFileA(to.c_str()));
    EXPECT_FALSE(fs::exists(to));
    EXPECT_FALSE(DeleteFileA(to.c_str()));
    // Deleting works on files only: the directory is refused and stays.
    EXPECT_FALSE(DeleteFileA(PathOf("folder").c_str()));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

}  // namespace
