// A run is whole or absent: a signal mid-write leaves no file behind, OUT is
// never IN, --format never silently differs from OUT's type, a trace that
// fails leaves no OUT, and a filter stopped by Escape writes no half picture.
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/e2e/host_process.h"

namespace {

using WholeRunTest = BothHostsTest;

bool HoldsTemporary(const fs::path& folder) {
    for (const std::string& name : FilesIn(folder))
        if (name.size() > 8 && name.compare(name.size() - 8, 8, ".partial") == 0) return true;
    return false;
}

// Killed while it writes OUT, a run leaves nothing beside it, nor the folder
// of its --set record, and ends as the signal ends a program: natively by
// the signal itself, under Wine with the status of Ctrl-C (0xC000013A).
// Wine ends a program at SIGTERM before any handler of its own can run.
TEST_F(WholeRunTest, ASignalMidWriteLeavesNoFileBehind) {
    // Some 18 MB that do not compress: the PNG encoder takes a second or
    // more over them at the smallest compression.
    SavePicture(MakePicture(3000, 2000, 3), work / "big.ppm");
    const fs::path temporaries = root / "tmp";
    fs::create_directory(temporaries);
    std::vector<std::string> withTemporaries = environment;
    withTemporaries.push_back("TMPDIR=" + temporaries.string());

    for (const auto& host : hosts)
        for (const int signal : {SIGINT, SIGTERM}) {
            if (IsWine(host) && signal == SIGTERM) continue;
            SCOPED_TRACE(host.back() + " " + strsignal(signal));
            hostCommand = host;
            const pid_t pid = StartHost({"run", "ORMEL_04", "big.ppm", "out.png", "--png-compression", "small",
                                         "--settings-dir", settings.string(), "--set", "levelIndex=3"},
                                        withTemporaries);
            ASSERT_GT(pid, 0);
            int status = 0;
            bool ended = false;
            while (!HoldsTemporary(work) && !(ended = waitpid(pid, &status, WNOHANG) == pid))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ASSERT_FALSE(ended) << "the run ended before its output was begun: " << ReadFile(ErrPath());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            kill(pid, signal);
            const HostResult run = WaitForHost(pid);
            if (IsWine(host)) {
                EXPECT_EQ(run.status, 0x3A);
                // The partial output, deleted while open, goes when its
                // handle is closed: Wine's server closes the handles of an
                // ended program after the program's own process has gone.
                for (int wait = 0; wait < 250 && FilesIn(work).size() > 1; ++wait)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
            } else {
                EXPECT_EQ(run.signal, signal);
                EXPECT_EQ(FilesIn(temporaries), std::set<std::string>{});
            }
            EXPECT_EQ(run.err, "");
            EXPECT_EQ(FilesIn(work), std::set<std::string>{"big.ppm"});
        }
}

// A write into a folder deletes the temporaries that killed runs left there
// an hour or more ago, and nothing else: not a young one, which a run may
// still be writing, not a name of another form, not a link or a folder.
TEST_F(WholeRunTest, AWriteDeletesOnlyItsOwnStaleTemporaries) {
    SavePicture(MakePicture(3, 2, 3), work / "in.ppm");
    const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    struct PlantedCase {
        std::string name;
        bool old;
        bool deleted;
    };
    const PlantedCase planted[] = {
        {".x.png.1234.partial", true, true},
        {".out.png.987654321.partial", true, true},
        {".x.png.1235.partial", false, false},
        {"x.png.1234.partial", true, false},
        {".x.png.12a4.partial", true, false},
        {"..1234.partial", true, false},
        {".x.png.1234.partial~", true, false},
        {".x.png.1234.partials", true, false},
        {".x.png..partial", true, false},
        {".x.png.12345678901.partial", true, false},
    };
    const fs::path kept = root / "kept.png";
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.back());
        for (const PlantedCase& c : planted) {
            WriteFile(work / c.name, "planted");
            if (c.old) fs::last_write_time(work / c.name, twoHoursAgo);
        }
        // Old, of our form, yet a folder and a link to a file outside. Wine
        // 8 shows a link as the file it names, with no reparse point.
        fs::create_directory(work / ".dir.png.1234.partial");
        fs::last_write_time(work / ".dir.png.1234.partial", twoHoursAgo);
        std::set<std::string> left = {"in.ppm", "out.png", ".dir.png.1234.partial"};
        if (!IsWine(host)) {
            WriteFile(kept, "kept");
            fs::last_write_time(kept, twoHoursAgo);
            fs::create_symlink(kept, work / ".link.png.1234.partial");
            left.insert(".link.png.1234.partial");
        }

        ASSERT_EQ(Run(host, {"run", "ORMEL_04", "in.ppm", "out.png"}).status, 0);
        for (const PlantedCase& c : planted)
            if (!c.deleted) left.insert(c.name);
        EXPECT_EQ(FilesIn(work), left);
        if (!IsWine(host)) {
            EXPECT_EQ(ReadFile(kept), "kept");
        }
        for (const std::string& name : FilesIn(work))
            if (name != "in.ppm") fs::remove(work / name);
    }
}

// A file that a run or a save replaces keeps what the user set on it:
// natively its permissions, on Windows its hidden attribute (Wine's host
// writes files of its own mode whatever the attributes).
TEST_F(WholeRunTest, AReplacedFileKeepsWhatTheUserSetOnIt) {
    SavePicture(MakePicture(3, 2, 3), work / "in.ppm");
    struct ReplacedCase {
        std::vector<std::string> words;
        fs::path file;
        // The file as the Windows host's attrib command in `work` names it.
        std::string windowsName;
    };
    const ReplacedCase cases[] = {
        {{"run", "ORMEL_04", "in.ppm", "out.png"}, work / "out.png", "out.png"},
        {{"settings", "ORMEL_04", "levelIndex=3"}, settings / "ormel_04.dat", "..\\settings\\ormel_04.dat"},
    };
    const auto attributes = [&](const std::vector<std::string>& words) {
        hostCommand = {"wine", "cmd", "/c", "attrib"};
        return Host(words, environment).out;
    };
    for (const auto& host : hosts)
        for (const ReplacedCase& c : cases) {
            SCOPED_TRACE(host.back() + " " + c.words[0]);
            ASSERT_EQ(Run(host, c.words).status, 0);
            if (IsWine(host)) {
                attributes({"+h", c.windowsName});
                ASSERT_EQ(Run(host, c.words).status, 0);
                EXPECT_NE(attributes({c.windowsName}).find("H"), std::string::npos);
                attributes({"-h", c.windowsName});
                continue;
            }
            for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0604)}) {
                SCOPED_TRACE(int(mode));
                fs::permissions(c.file, mode);
                ASSERT_EQ(Run(host, c.words).status, 0);
                EXPECT_EQ(fs::status(c.file).permissions(), mode);
            }
        }
}

// The trace too replaces no file of the run, and a run that fails leaves the
// former trace as it was.
TEST_F(WholeRunTest, AnOutputOrTraceOverAFileOfTheRunOrOfAnotherTypeThanFormatIsRefused) {
    SavePicture(MakePicture(3, 2, 3), work / "in.ppm");
    const std::string bytes = ReadFile(work / "in.ppm");
    fs::create_symlink("in.ppm", work / "link.ppm");
    fs::create_hard_link(work / "in.ppm", work / "hard.ppm");
    WriteFile(work / "trace.txt", "former trace\n");
    const std::set<std::string> files = FilesIn(work);
    struct RefusedCase {
        std::vector<std::string> words;
        std::string err;
    };
    const RefusedCase refused[] = {
        {{"in.ppm", "in.ppm"}, "in.ppm: would replace its own input"},
        {{"in.ppm", "./in.ppm"}, "./in.ppm: would replace its own input"},
        {{"in.ppm", "link.ppm"}, "link.ppm: would replace its own input"},
        {{"link.ppm", "in.ppm"}, "in.ppm: would replace its own input"},
        {{"in.ppm", "hard.ppm"}, "hard.ppm: would replace its own input"},
        {{"in.ppm", "out.png", "--format", "jpg"}, "out.png: --format jpg disagrees with the extension .png"},
        {{"in.ppm", "out.JPEG", "--format", "ppm"}, "out.JPEG: --format ppm disagrees with the extension .JPEG"},
        {{"in.ppm", "out.ppm", "--trace", "in.ppm"}, "in.ppm: the trace would replace an input"},
        {{"in.ppm", "out.ppm", "--trace", "link.ppm"}, "link.ppm: the trace would replace an input"},
        {{"link.ppm", "out.ppm", "--trace", "hard.ppm"}, "hard.ppm: the trace would replace an input"},
        {{"in.ppm", "out.ppm", "--trace", "out.ppm"}, "out.ppm: the trace would replace an output"},
        {{"in.ppm", "out.ppm", "--trace", "./out.ppm"}, "./out.ppm: the trace would replace an output"},
        {{"in.ppm", "--out-dir", "outs", "--trace", "outs/in.ppm"}, "outs/in.ppm: the trace would replace an output"},
        {{"in.ppm", "hard.ppm", "--out-dir", "outs", "--jobs", "1", "--trace", "outs/hard.ppm"},
         "outs/hard.ppm: the trace would replace an output"},
        {{"missing.ppm", "out.ppm", "--trace", "trace.txt"}, "missing.ppm: no such file"},
    };
    for (const auto& host : hosts)
        for (const RefusedCase& c : refused) {
            SCOPED_TRACE(host.back() + " " + c.words[0] + " " + c.words[1]);
            std::vector<std::string> words = {"run", "ORMEL_04"};
            words.insert(words.end(), c.words.begin(), c.words.end());
            const HostResult run = Run(host, words);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, "ormel-host: " + c.err + "\n");
            EXPECT_EQ(FilesIn(work), files);
            EXPECT_EQ(ReadFile(work / "in.ppm"), bytes);
            EXPECT_EQ(ReadFile(work / "trace.txt"), "former trace\n");
        }

    // --format that agrees, in any case, and --format for standard input or
    // output, whose type it names.
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.back());
        EXPECT_EQ(Run(host, {"run", "ORMEL_04", "in.ppm", "OUT.PNG", "--format", "png"}).status, 0);
        EXPECT_EQ(Run(host, {"run", "ORMEL_04", "-", "out.bmp", "--format", "ppm"}, {}, work / "in.ppm").status, 0);
        EXPECT_EQ(LoadPicture(work / "out.bmp").bytes, LoadPicture(work / "OUT.PNG").bytes);
        const HostResult piped = Run(host, {"run", "ORMEL_04", "in.ppm", "-", "--format", "png"});
        EXPECT_EQ(piped.status, 0);
        EXPECT_EQ(piped.out, ReadFile(work / "OUT.PNG"));
        fs::remove(work / "OUT.PNG");
        fs::remove(work / "out.bmp");
    }
}

// A trace that cannot be written fails the run before OUT is written: here
// standard output on a full device.
TEST_F(WholeRunTest, ATraceThatCannotBeWrittenLeavesNoOutput) {
    SavePicture(MakePicture(3, 2, 3), work / "in.ppm");
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.back());
        std::vector<std::string> onFullDevice = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full"};
        onFullDevice.insert(onFullDevice.end(), host.begin(), host.end());
        const HostResult run = Run(onFullDevice, {"run", "ORMEL_04", "in.ppm", "out.ppm", "--trace", "-"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "ormel-host: standard output: cannot write the trace\n");
        EXPECT_EQ(FilesIn(work), std::set<std::string>{"in.ppm"});
    }
}

// Dim and Softly stopped by Escape hand back only the rows before it and
// return 1, as the paint program expects: no output, exit status 3, and the
// rows handed back counted. Escape after the last row loses nothing.
TEST_F(WholeRunTest, AFilterStoppedByEscapeWritesNoOutput) {
    SavePicture(MakePicture(3, 7, 3), work / "in.ppm");
    struct EscapeCase {
        std::string in;
        std::string out;
        const char* after;
        int status;
        std::string err;
    };
    const EscapeCase cases[] = {
        {"in.ppm", "out.ppm", "1", 3, "ormel-host: in.ppm: stopped by Escape after row 1 of 7\n"},
        {"in.ppm", "out.ppm", "6", 3, "ormel-host: in.ppm: stopped by Escape after row 6 of 7\n"},
        {"-", "-", "2", 3, "ormel-host: standard input: stopped by Escape after row 2 of 7\n"},
        {"in.ppm", "out.ppm", "7", 0, ""},
    };
    for (const auto& host : hosts)
        for (const char* plugin : {"ORMEL_08", "ORMEL_09"}) {
            SCOPED_TRACE(host.back() + " " + plugin);
            ASSERT_EQ(Run(host, {"run", plugin, "in.ppm", "whole.ppm"}).status, 0);
            for (const EscapeCase& c : cases) {
                SCOPED_TRACE(c.in + " Escape from poll " + c.after);
                const HostResult run = Run(
                    host, {"run", plugin, c.in, c.out, "--format", "ppm", "--escape-after", c.after}, {}, work / "in.ppm");
                EXPECT_EQ(run.status, c.status);
                EXPECT_EQ(run.err, c.err);
                EXPECT_EQ(run.out, "");
                if (c.status == 0) EXPECT_EQ(ReadFile(work / "out.ppm"), ReadFile(work / "whole.ppm"));
                else EXPECT_EQ(FilesIn(work), (std::set<std::string>{"in.ppm", "whole.ppm"}));
                fs::remove(work / "out.ppm");
            }
            fs::remove(work / "whole.ppm");
        }
}

}  // namespace
