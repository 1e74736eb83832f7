// Batches of several inputs: the bytes of one run per file whatever the
// jobs, each failed input's own line, the failures counted with
// --keep-going and no file started after the first failure without it; by
// the native host, and in the Wine entry by the Windows host too. The
// worker probe shows which process ran each file.
#include <sched.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "tests/e2e/host_process.h"

namespace {

// The left side comes in by value and is returned, so a chain such as `{"run"} + plugin + inputs +
// options` builds one word list without touching its named parts. A bare braced list cannot be an
// operand, which is why the calls spell out `std::vector<std::string>{...}`.
std::vector<std::string> operator+(std::vector<std::string> words, const std::vector<std::string>& more) {
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// Each line ends at its "\n", which is left out. Text after the last "\n" is dropped, so "a\n\nb"
// gives "a" and an empty line, and an empty text gives no lines at all. A message without its
// newline would therefore show up as a missing line in the counts below.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The tests loop over `hosts`, each a list of words that starts one host, and compare what a batch
// does with what the same host does for one file at a time. Inputs and outputs live under `work`;
// folders filled by one round are removed before the next, since the checks compare whole folder
// listings.
class BatchTest : public BothHostsTest {
protected:
    // The base goes first because `work` is used right after it. The empty folder matters: a run
    // told to use a settings folder that does not exist adds a line about it to standard error,
    // and the tests here count and compare those lines exactly.
    void SetUp() override {
        BothHostsTest::SetUp();
        fs::create_directory(work / "settings");
    }

    // What a host says of `input` run alone, and its status.
    HostResult Alone(const std::vector<std::string>& host, const std::string& plugin, const std::string& input) {
        // The callers pass inputs that are meant to fail and use just the message and the status,
        // as the reference for the same input inside a batch.
        return Run(host, {"run", plugin, input, "alone.ppm", "--settings-dir", "settings/"});
    }
};

TEST_F(BatchTest, JobsWriteTheBytesOfOneByOneRuns) {
    // Three formats and six different sizes, from 5 and 4 up to 20 and 9, so that an output
    // written under another input's name cannot pass the byte comparison.
    const std::vector<std::string> inputs = {"a.png", "b.ppm", "c.bmp", "d.png", "e.ppm", "f.bmp"};
    for (size_t i = 0; i < inputs.size(); ++i)
        SavePicture(MakePicture(int(5 + 3 * i), int(4 + i), 3), work / inputs[i]);
    // A stored record, which --set must leave as it is, in a folder whose
    // name the workers' command line must carry in UTF-16 and whose short
    // name the Windows host must hand the plug-in (設定 is outside code page
    // 1252); Wine reads the Unix command line in the locale's encoding.
    const std::string stored("\1\0\0\0\0\0\0\0", 8);
    const std::string folder = "sét tings 設定";
    const std::vector<std::string> locale = {"LC_ALL=en_US.UTF-8"};
    fs::create_directory(work / folder);
    WriteFile(work / folder / "ormel_04.dat", stored);
    // Plug-in, inputs and options are kept apart because the inputs go between the other two on
    // the command line. `plugin` is a list of one word so that it can be joined with `+`.
    struct Case {
        const char* name;
        std::vector<std::string> plugin;
        std::vector<std::string> options;
        // The outputs' extension; none: the input's.
        const char* extension;
    };
    const std::vector<Case> cases = {
        {"stored", {"ORMEL_04"}, {}, nullptr},
        {"set", {"ORMEL_04"}, {"--set", "levelIndex=5"}, nullptr},
        {"softly to bmp", {"ORMEL_08"}, {"--format", "bmp"}, ".bmp"},
    };
    // The first host's outputs, by case and file.
    std::map<std::string, std::string> first;
    for (const auto& host : hosts) {
        // Under Wine a folder that ends in a backslash, which the workers'
        // command line must quote as it is.
        const std::string settings = folder + (host.size() > 1 ? "\\" : "/");
        for (const Case& c : cases) {
            SCOPED_TRACE(host.back() + ": " + c.name);
            const std::vector<std::string> options = c.options + std::vector<std::string>{"--settings-dir", settings};
            // The folder for single runs has to be made here, since those runs name a file in it;
            // `jobs` is left to the host's --out-dir.
            fs::create_directory(work / "alone");
            for (const std::string& input : inputs) {
                // For "a.png" in the last case this gives alone/a.bmp, the name the batch must
                // arrive at by itself from --format bmp. In the other two cases the input's name
                // is kept.
                fs::path output = "alone" / fs::path(input);
                if (c.extension) output.replace_extension(c.extension);
                const HostResult alone = Run(host, std::vector<std::string>{"run"} + c.plugin +
                                                       std::vector<std::string>{input, output.string()} + options,
                                             locale);
                ASSERT_EQ(alone.status, 0) << alone.err;
            }
            // Six files go to four jobs, so with no more than four workers at least one has to run
            // a second file. State left over from its first file would then show as a difference
            // from the single run.
            const HostResult batch =
                Run(host, std::vector<std::string>{"run"} + c.plugin + inputs +
                              std::vector<std::string>{"--out-dir", "jobs", "--jobs", "4"} + options,
                    locale);
            ASSERT_EQ(batch.status, 0) << batch.err;
            EXPECT_EQ(batch.err, "");
            // The names are compared as whole sets first: the loop below walks the files of
            // `alone`, so an extra file in `jobs` would not be noticed there.
            EXPECT_EQ(FilesIn(work / "jobs"), FilesIn(work / "alone"));
            for (const std::string& name : FilesIn(work / "alone")) {
                const std::string bytes = ReadFile(work / "jobs" / name);
                EXPECT_EQ(bytes, ReadFile(work / "alone" / name)) << name;
                // The codecs' PNG bytes differ between the hosts; BMP and
                // PPM are the host's own.
                const std::string key = std::string(c.name) + " " + name;
                // The key joins case and file, as in "set b.ppm". The first host to reach a key
                // stores its bytes, and a later host is held to them unless the file is a PNG.
                if (!first.count(key)) {
                    first[key] = bytes;
                } else if (fs::path(name).extension() != ".png") {
                    EXPECT_EQ(bytes, first[key]) << name;
                }
            }
            // Both folders must go before the next case, or its listings would mix in older names:
            // the .png outputs of "set" would still stand beside the .bmp outputs of the last
            // case.
            fs::remove_all(work / "alone");
            fs::remove_all(work / "jobs");
        }
    }
    // Shows that --set had an effect; if it were ignored, both cases would still match their own
    // single runs. A missing key would not slip through either, since two absent entries read as
    // equal empty strings and fail here.
    EXPECT_NE(first["set b.ppm"], first["stored b.ppm"]);
    // After the runs of each host, with and without --set, the folder holds the one file it began
    // with, byte for byte. A run reads settings and leaves them alone.
    EXPECT_EQ(FilesIn(work / folder), std::set<std::string>{"ormel_04.dat"});
    EXPECT_EQ(ReadFile(work / folder / "ormel_04.dat"), stored);
}

TEST_F(BatchTest, KeepGoingRunsEveryOtherInputAndCountsTheFailures) {
    // The bad files stand third and fifth, so good files come before, between and after them, and
    // going on after each failure is put to the test.
    const std::vector<std::string> inputs = {"g1.ppm", "g2.png", "short.ppm", "g3.bmp", "text.png", "g4.ppm", "g5.png"};
    // The two bad names get a good picture here as well, which the next two writes replace.
    for (const std::string& input : inputs) SavePicture(MakePicture(6, 5, 3), work / input);
    // The header promises 4 by 4 pixels of 3 bytes, 48 bytes in all, and 5 follow. This one fails
    // in its pixel data, while text.png fails as a picture altogether.
    WriteFile(work / "short.ppm", "P6\n4 4\n255\n" + std::string(5, '\x40'));
    WriteFile(work / "text.png", "not a picture\n");
    const std::set<std::string> written = {"g1.ppm", "g2.png", "g3.bmp", "g4.ppm", "g5.png"};
    for (const auto& host : hosts) {
        // With three jobs the two failures can be reported in either order, so the lines are
        // compared without order. A multiset rather than a set, so that a line printed twice is
        // still noticed.
        std::multiset<std::string> expected;
        for (const char* bad : {"short.ppm", "text.png"}) {
            const HostResult alone = Alone(host, "ORMEL_04", bad);
            ASSERT_EQ(alone.status, 2);
            ExpectOneErrorLine(alone.err);
            // The final newline is cut off to match what LinesOf returns.
            expected.insert(alone.err.substr(0, alone.err.size() - 1));
        }
        for (const char* jobs : {"1", "3"}) {
            SCOPED_TRACE(host.back() + " --jobs " + jobs);
            const HostResult batch =
                Run(host, std::vector<std::string>{"run", "ORMEL_04"} + inputs +
                              std::vector<std::string>{"--out-dir", "out", "--jobs", jobs, "--keep-going",
                                                       "--settings-dir", "settings/"});
            EXPECT_EQ(batch.status, 2);
            std::vector<std::string> lines = LinesOf(batch.err);
            // One line for each bad input and one for the count. Asserted, since back() and
            // pop_back() below need a line to work on.
            ASSERT_EQ(lines.size(), 3u) << batch.err;
            // The count stands last even with three jobs, so it is printed after the last failure
            // has been reported. It names the output folder, not an input.
            EXPECT_EQ(lines.back(), "ormel-host: out: 2 of 7 inputs failed");
            lines.pop_back();
            EXPECT_EQ(std::multiset<std::string>(lines.begin(), lines.end()), expected);
            EXPECT_EQ(FilesIn(work / "out"), written);
            fs::remove_all(work / "out");
        }
    }
}

TEST_F(BatchTest, WithoutKeepGoingTheFirstFailureStopsNewWork) {
    std::vector<std::string> inputs = {"bad.ppm"};
    // Thirty good files, g10 to g39, wait behind the one bad file. That is the 30 which the number
    // of written files must stay under.
    for (int i = 10; i < 40; ++i) {
        inputs.push_back("g" + std::to_string(i) + ".ppm");
        SavePicture(MakePicture(64, 64, 3), work / inputs.back());
    }
    // A header with no pixel bytes behind it.
    WriteFile(work / "bad.ppm", "P6\n4 4\n255\n");
    for (const auto& host : hosts) {
        const HostResult alone = Alone(host, "ORMEL_04", "bad.ppm");
        for (const char* jobs : {"1", "2"}) {
            SCOPED_TRACE(host.back() + " --jobs " + jobs);
            const HostResult batch =
                Run(host, std::vector<std::string>{"run", "ORMEL_04"} + inputs +
                              std::vector<std::string>{"--out-dir", "out", "--jobs", jobs, "--settings-dir", "settings/"});
            EXPECT_EQ(batch.status, 2);
            // The text is equal to the single run's as a whole, so without --keep-going there is
            // no line with a count.
            EXPECT_EQ(batch.err, alone.err);
            // The file under way beside the failure is finished; none starts
            // after it.
            const std::set<std::string> written = FilesIn(work / "out");
            // Inputs are handed out in order, so the files written must be the first ones after
            // bad.ppm, without gaps: two files written have to be g10.ppm and g11.ppm. The set is
            // built from the number found, because how many get done beside the failure depends on
            // timing.
            std::set<std::string> before(inputs.begin() + 1, inputs.begin() + 1 + ptrdiff_t(written.size()));
            EXPECT_EQ(written, before);
            // With one job bad.ppm is the first file and nothing else has begun. With two, g10.ppm
            // is already under way in the other worker and must still be finished.
            if (std::string(jobs) == "1") EXPECT_TRUE(written.empty());
            else EXPECT_GE(written.size(), 1u);
            EXPECT_LT(written.size(), 30u);
            fs::remove_all(work / "out");
        }
        // The batch ends with the failure's own status: each of the two
        // files under way at once fails to allocate.
        const HostResult filterFailed =
            Run(host, std::vector<std::string>{"run", "ORMEL_01", "g10.ppm", "g11.ppm", "g12.ppm", "--out-dir",
                                               "out", "--jobs", "2", "--fail-alloc", "--settings-dir", "settings/"});
        // A filter that fails gives 3, where the unreadable input above gave 2.
        EXPECT_EQ(filterFailed.status, 3);
        const std::vector<std::string> lines = LinesOf(filterFailed.err);
        // Two lines for three inputs: g10.ppm and g11.ppm start together and both fail, and
        // g12.ppm is not begun.
        ASSERT_EQ(lines.size(), 2u) << filterFailed.err;
        // Either of the two may be reported first, so the check stops at "g1", which both names
        // share.
        EXPECT_NE(lines[0].find(": the filter did not run on g1"), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find(": the filter did not run on g1"), std::string::npos) << lines[1];
        EXPECT_TRUE(FilesIn(work / "out").empty());
        fs::remove_all(work / "out");
    }
}

// Escape from the Nth poll and a failing GlobalAlloc meet each file from
// its first call on, as in a run of its own: the same outputs and the same
// lines, whatever the jobs.
TEST_F(BatchTest, InjectedFailuresMeetEveryFileAsInARunOfItsOwn) {
    const std::vector<std::string> inputs = {"a.ppm", "b.ppm", "c.ppm"};
    for (size_t i = 0; i < inputs.size(); ++i)
        SavePicture(MakePicture(int(7 + i), int(30 + 9 * i), 3), work / inputs[i]);
    // The first word is the plug-in and the rest are options. Each entry needs at least two words,
    // because the trace message below reads `injection[1]`.
    const std::vector<std::vector<std::string>> injections = {
        {"ORMEL_08", "--escape-after", "2"},
        {"ORMEL_09", "--escape-after", "5"},
        {"ORMEL_04", "--fail-alloc"},
    };
    for (const auto& host : hosts)
        for (const std::vector<std::string>& injection : injections) {
            // A slice of one word, kept as a list so that it can be joined with `+`.
            const std::vector<std::string> plugin(injection.begin(), injection.begin() + 1);
            const std::vector<std::string> options =
                std::vector<std::string>(injection.begin() + 1, injection.end()) +
                std::vector<std::string>{"--settings-dir", "settings/"};
            fs::create_directory(work / "alone");
            std::multiset<std::string> messages;
            bool failed = false;
            for (const std::string& input : inputs) {
                const HostResult alone = Run(host, std::vector<std::string>{"run"} + plugin +
                                                       std::vector<std::string>{input, "alone/" + input} + options);
                // The status is recorded, not asserted. Whether an injection makes a file fail is
                // learned from the single runs, and the batch is then held to the same outcome.
                failed = failed || alone.status != 0;
                for (const std::string& line : LinesOf(alone.err)) messages.insert(line);
            }
            for (const char* jobs : {"1", "2"}) {
                SCOPED_TRACE(host.back() + " " + injection[0] + " " + injection[1] + " --jobs " + jobs);
                const HostResult batch =
                    Run(host, std::vector<std::string>{"run"} + plugin + inputs +
                                  std::vector<std::string>{"--out-dir", "jobs", "--jobs", jobs, "--keep-going"} + options);
                std::vector<std::string> lines = LinesOf(batch.err);
                // If any single run failed, the batch has one line more than those runs together,
                // its count of failures. It is checked and taken off before the rest is compared.
                // The batch's status is 2 here whatever status the single runs ended with.
                if (failed) {
                    EXPECT_EQ(batch.status, 2);
                    ASSERT_FALSE(lines.empty());
                    EXPECT_NE(lines.back().find(" inputs failed"), std::string::npos) << batch.err;
                    lines.pop_back();
                } else {
                    EXPECT_EQ(batch.status, 0);
                }
                EXPECT_EQ(std::multiset<std::string>(lines.begin(), lines.end()), messages);
                // This covers absent files too: an output that a single run did not leave behind
                // must be absent after the batch as well. Names come first, then the bytes of
                // those that exist.
                EXPECT_EQ(FilesIn(work / "jobs"), FilesIn(work / "alone"));
                for (const std::string& name : FilesIn(work / "alone"))
                    EXPECT_EQ(ReadFile(work / "jobs" / name), ReadFile(work / "alone" / name)) << name;
                fs::remove_all(work / "jobs");
            }
            fs::remove_all(work / "alone");
        }
}

// On a terminal: one line of the files done and those under way, blanked
// out before each message, which stands whole on a line of its own.
TEST_F(BatchTest, OnATerminalOneLineShowsTheFilesDoneAndUnderWay) {
    // The bad file stands between two good ones, so its message has to break into a progress line
    // that is still in use.
    for (const char* name : {"a.ppm", "c.ppm"}) SavePicture(MakePicture(6, 5, 3), work / name);
    WriteFile(work / "bad.ppm", "P6\n4 4\n255\n");
    const HostResult run = OnTerminal({"run", "ORMEL_04", "a.ppm", "bad.ppm", "c.ppm", "--out-dir", "out", "--jobs",
                                       "2", "--keep-going", "--settings-dir", "settings/"});
    EXPECT_EQ(run.status, 2);
    // `run.out` holds what reached the terminal, progress line and error messages in one stream,
    // so the order of the two can be checked.
    const std::string& shown = run.out;
    // Both workers' first files at once.
    EXPECT_EQ(shown.rfind("\r0/3 a.ppm bad.ppm", 0), 0u) << shown;
    // The terminal shows each "\n" as "\r\n".
    const std::string message = "ormel-host: bad.ppm: the file ends before its last pixel row\r\n";
    const std::string count = "ormel-host: out: 1 of 3 inputs failed\r\n";
    for (const std::string& line : {message, count}) {
        SCOPED_TRACE(line);
        const size_t at = shown.find(line);
        ASSERT_NE(at, std::string::npos) << shown;
        // Keeps `at - 2` from wrapping round, as both are unsigned.
        ASSERT_GE(at, 2u);
        // Blanking ends with a space and a carriage return, so the message starts in the first
        // column of an empty line. Without it, the end of a longer progress line would remain
        // visible behind a shorter message.
        EXPECT_EQ(shown.substr(at - 2, 2), " \r") << shown;
    }
    // Nothing may be drawn after the count. The subtraction cannot wrap, since the loop above has
    // already found `count` in the text.
    EXPECT_EQ(shown.substr(shown.size() - count.size()), count);
    EXPECT_EQ(FilesIn(work / "out"), (std::set<std::string>{"a.ppm", "c.ppm"}));
}

// Counts the processors this process may run on, not those of the machine. A host started from
// here inherits the same mask, so the two agree even where the test is confined to a few
// processors.
size_t Processors() {
    cpu_set_t processors;
    sched_getaffinity(0, sizeof processors, &processors);
    return size_t(CPU_COUNT(&processors));
}

// The process that ran each output, by the probe's marks, and the count of
// runs it had made by then.
struct ProbeMark {
    uint32_t process;
    int run;
};

// The probe writes its mark into the first channel of four pixels, 3 bytes apart: three bytes of
// the process number, lowest first, then the run. 57, 48 and 0 give 57 + 48 * 256 = 12345. A
// picture of another width gives zeros, and since runs are counted from 1, that mark fails the
// comparison in the test that uses it.
ProbeMark MarkOf(const fs::path& output) {
    const Picture picture = LoadPicture(output);
    if (picture.width != 4) return {0, 0};
    return {uint32_t(picture.bytes[0] | picture.bytes[3] << 8 | picture.bytes[6] << 16), picture.bytes[9]};
}

TEST_F(BatchTest, EachWorkerLoadsThePluginOnceAndTakesFilesAsItFrees) {
    std::vector<std::string> inputs;
    // Twelve pictures of 4 by 1, just the four pixels a mark needs.
    for (int i = 10; i < 22; ++i) {
        inputs.push_back("p" + std::to_string(i) + ".ppm");
        SavePicture(MakePicture(4, 1, 3), work / inputs.back());
    }
    struct Case {
        std::vector<std::string> jobs;
        size_t processes;
    };
    // There are no more workers than inputs: 40 jobs for 12 files give 12 processes. Without
    // --jobs the number of processors decides, under the same limit, so 8 processors give 8.
    const std::vector<Case> cases = {
        {{"--jobs", "1"}, 1},
        {{"--jobs", "3"}, 3},
        {{"--jobs", "40"}, 12},
        {{}, std::min<size_t>(Processors(), 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.jobs.empty() ? "no --jobs" : c.jobs[1]);
        const HostResult batch =
            Host(std::vector<std::string>{"run", WORKER_PROBE_PLUGIN} + inputs + std::vector<std::string>{"--out-dir", "out", "--settings-dir", "settings/"} + c.jobs);
        ASSERT_EQ(batch.status, 0) << batch.err;
        // Each process's runs in the order of the inputs.
        std::map<uint32_t, std::vector<int>> runs;
        for (const std::string& input : inputs) {
            const ProbeMark mark = MarkOf(work / "out" / input);
            runs[mark.process].push_back(mark.run);
        }
        // An exact count, so each worker must also have run at least one file: one that started
        // and got none would leave no mark, and the number would fall short.
        EXPECT_EQ(runs.size(), c.processes);
        for (auto& [process, counts] : runs) {
            // One after another in one process, in the inputs' order.
            if (c.processes == 1) {
                std::vector<int> inOrder(counts.size());
                std::iota(inOrder.begin(), inOrder.end(), 1);
                EXPECT_EQ(counts, inOrder);
            }
            // The plug-in loaded once: its count goes on over the files.
            std::sort(counts.begin(), counts.end());
            // The counts must be 1, 2, 3 and so on with no gap or repeat. A plug-in loaded anew
            // for a file would start again at 1 and give, say, 1, 1, 2. They are sorted first
            // because the order among several workers is not part of this check.
            std::vector<int> once(counts.size());
            std::iota(once.begin(), once.end(), 1);
            EXPECT_EQ(counts, once) << process;
        }
        fs::remove_all(work / "out");
    }
}

TEST_F(BatchTest, AWorkerThatDiesFailsItsFileAndAnotherTakesItsPlace) {
    std::vector<std::string> inputs;
    for (int i = 10; i < 16; ++i) {
        inputs.push_back("p" + std::to_string(i) + ".ppm");
        SavePicture(MakePicture(4, 1, 3), work / inputs.back());
    }
    // Third in line, behind p10.ppm and p11.ppm, so that both workers have files before it and
    // four are left after it.
    inputs.insert(inputs.begin() + 2, "dies.ppm");
    SavePicture(MakePicture(1, 1, 3), work / "dies.ppm");
    const std::string died =
        "ormel-host: dies.ppm: the worker process ended before it was done (killed by signal 6 (Aborted))";

    const HostResult going = Host(std::vector<std::string>{"run", WORKER_PROBE_PLUGIN} + inputs +
                                  std::vector<std::string>{"--out-dir", "out", "--jobs", "2", "--keep-going",
                                                           "--settings-dir", "settings/"});
    EXPECT_EQ(going.status, 2);
    // The death counts as one failed input among seven and is reported like any other, with the
    // count last.
    EXPECT_EQ(going.err, died + "\normel-host: out: 1 of 7 inputs failed\n");
    // The six others must all be there, including the four listed after dies.ppm.
    std::set<std::string> others(inputs.begin(), inputs.end());
    others.erase("dies.ppm");
    EXPECT_EQ(FilesIn(work / "out"), others);
    fs::remove_all(work / "out");

    const HostResult stopped = Host(std::vector<std::string>{"run", WORKER_PROBE_PLUGIN} + inputs +
                                    std::vector<std::string>{"--out-dir", "out", "--jobs", "2", "--settings-dir", "settings/"});
    // Without --keep-going the batch ends with the failure's own status, and for a process killed
    // by a signal that is 128 plus the signal's number, here 134. With --keep-going the same death
    // gave 2.
    EXPECT_EQ(stopped.status, 128 + 6);
    EXPECT_EQ(stopped.err, died + "\n");
}

TEST_F(BatchTest, ATraceOfSeveralInputsNeedsOneJob) {
    SavePicture(MakePicture(4, 3, 3), work / "a.ppm");
    SavePicture(MakePicture(4, 3, 3), work / "b.ppm");
    const std::vector<std::string> batch = {"run",      "ORMEL_01", "a.ppm",          "b.ppm",
                                            "--out-dir", "out",     "--settings-dir", "settings/"};
    struct Case {
        std::vector<std::string> options;
        const char* refusal;
    };
    // Leaving --jobs out is refused just like --jobs 2, so whether a trace is accepted does not
    // depend on the number of processors. A count of 0 and a word are refused with the text as it
    // was given.
    const std::vector<Case> refused = {
        {{"--trace", "trace.txt"}, "--trace with several inputs needs --jobs 1"},
        {{"--trace", "trace.txt", "--jobs", "2"}, "--trace with several inputs needs --jobs 1"},
        {{"--jobs", "0"}, "--jobs: \"0\" is not a whole number from 1 to 2147483647"},
        {{"--jobs", "two"}, "--jobs: \"two\" is not a whole number from 1 to 2147483647"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.refusal);
        const HostResult run = Host(batch + c.options);
        EXPECT_EQ(run.status, 2);
        ExpectOneErrorLine(run.err);
        EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
        // Neither out nor trace.txt is there, so the refusal comes before anything is created.
        EXPECT_EQ(FilesIn(work), (std::set<std::string>{"a.ppm", "b.ppm", "settings"}));
    }
    const HostResult inTurn = Host(batch + std::vector<std::string>{"--trace", "trace.txt", "--jobs", "1"});
    ASSERT_EQ(inTurn.status, 0) << inTurn.err;
    const std::vector<std::string> trace = LinesOf(ReadFile(work / "trace.txt"));
    // One result for each of the two inputs in a single trace file: the second input's trace
    // follows the first's and does not replace it.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "result 1"), 2);
}

}  // namespace
