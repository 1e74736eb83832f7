// Killed outright (SIGKILL, which nothing can catch; under Wine the signal
// ends the Windows process itself) at random moments of a save or of an
// image's write, a command leaves the settings file and OUT each either the
// file it found or the one it would have written, whole, byte for byte.
// Besides them only the documented temporaries of a killed write may be
// left. Many kills run at once, each in a folder of its own.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>

#include <chrono>
#include <mutex>
#include <random>
#include <thread>

#include "tests/e2e/host_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Commands killed at once.
constexpr int kWorkers = 8;

// What one kind of command does to its file: its words, given its folder,
// and the name of the file it replaces there.
struct KilledCommand {
    const char* what;
    std::vector<std::string> (*words)(const fs::path& folder);
    const char* file;
    // A temporary of the write's own, as the documentation names it.
    bool (*isTemporary)(const std::string& name);
    int kills;
};

bool EndsWith(const std::string& text, const std::string& ending) {
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// "ormel_04.~" and six hex digits.
bool IsSaveTemporary(const std::string& name) {
    return name.size() == 16 && name.rfind("ormel_04.~", 0) == 0 &&
           name.find_first_not_of("0123456789abcdef", 10) == std::string::npos;
}

// ".out.png.DIGITS.partial".
bool IsOutTemporary(const std::string& name) {
    const std::string head = ".out.png.", tail = ".partial";
    return name.size() > head.size() + tail.size() && name.rfind(head, 0) == 0 && EndsWith(name, tail) &&
           name.find_first_not_of("0123456789", head.size()) == name.size() - tail.size();
}

std::vector<std::string> SettingsWords(const fs::path& folder) {
    return {"settings", "ORMEL_04", "--settings-dir", (folder / "").string(), "levels=9"};
}

std::vector<std::string> OptionsWords(const fs::path& folder) {
    return {"options", "ORMEL_04", "--settings-dir", (folder / "").string(), "--script",
            (folder / "ok.script").string()};
}

// Every command's folder lies two below the test's, which holds the noise.
std::vector<std::string> RunWords(const fs::path& folder) {
    return {"run", "ORMEL_01", (folder / ".." / ".." / "noise.ppm").string(), (folder / "out.png").string(),
            "--settings-dir", (folder / "").string()};
}

// Waits up to `timeout` for the process to end; true when it has.
bool EndsWithin(pid_t pid, Clock::duration timeout, int& status) {
    const Clock::time_point until = Clock::now() + timeout;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Waits until a file of the name's form appears in the folder watched by
// `watch` (an inotify descriptor), or the process ends: true when the file
// came first.
bool TemporaryAppears(int watch, pid_t pid, bool (*isTemporary)(const std::string&), int& status,
                      bool& ended) {
    alignas(inotify_event) char events[4096];
    for (;;) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 2) > 0) {
            const ssize_t got = read(watch, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (event->len && isTemporary(event->name)) return true;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            return false;
        }
    }
}

// What the kills of one command found.
struct Outcome {
    int old = 0;
    int replaced = 0;
    // Killed with the command's temporary already made: within the write.
    int killedWriting = 0;
    std::vector<std::string> faults;
};

class KillTest : public BothHostsTest {
protected:
    void SetUp() override {
        BothHostsTest::SetUp();
        // 2000 x 1500 pixels of noise, which the PNG encoder cannot squeeze:
        // writing OUT takes a good part of the run.
        Picture noise{2000, 1500, 3, std::vector<uint8_t>(size_t(2000 * 1500 * 3))};
        std::mt19937 bytes(7);
        for (uint8_t& byte : noise.bytes) byte = uint8_t(bytes());
        SavePicture(noise, root / "noise.ppm");
        SavePicture(MakePicture(2, 2, 3), root / "small.ppm");
    }

    // The file a trial starts from, and the one the command writes when it
    // is not killed, each made by an unkilled run of the host.
    std::pair<std::string, std::string> Versions(const KilledCommand& command) {
        const fs::path folder = root / "versions" / command.what;
        fs::create_directories(folder);
        WriteFile(folder / "ok.script", "scroll 1001 lineright\nclick 1\n");
        const auto finish = [&](const std::vector<std::string>& words) {
            int status = -1;
            const pid_t pid = StartHost(words, environment);
            EXPECT_TRUE(pid > 0 && EndsWithin(pid, std::chrono::seconds(60), status) && WIFEXITED(status) &&
                        WEXITSTATUS(status) == 0)
                << command.what << ": " << testing::PrintToString(words);
        };
        if (command.words == RunWords) {
            finish({"run", "ORMEL_01", (root / "small.ppm").string(), (folder / command.file).string(),
                    "--settings-dir", (folder / "").string()});
        } else {
            finish({"settings", "ORMEL_04", "--settings-dir", (folder / "").string(), "levels=3"});
        }
        const std::string old = ReadFile(folder / command.file);
        finish(command.words(folder));
        return {old, ReadFile(folder / command.file)};
    }

    // A trial's folder, holding the file as it stands before the command,
    // watched for the temporaries made in it, and the command started there.
    struct Started {
        int watch;
        pid_t pid;
    };
    Started StartIn(const fs::path& folder, const KilledCommand& command, const std::string& old) {
        fs::create_directories(folder);
        WriteFile(folder / "ok.script", "scroll 1001 lineright\nclick 1\n");
        WriteFile(folder / command.file, old);
        const int watch = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(watch, folder.c_str(), IN_CREATE);
        return {watch, StartHost(command.words(folder), environment)};
    }

    // The span within which the kills fall, the longest of `kWorkers`
    // unkilled runs at once, as loaded as the kills: for a save, whose write
    // is a few bytes, the whole command; for a run, from the moment its
    // temporary appears to its end.
    Clock::duration Span(const KilledCommand& command, const std::string& old) {
        std::vector<Clock::duration> spans(kWorkers);
        std::vector<std::thread> threads;
        for (int run = 0; run < kWorkers; ++run)
            threads.emplace_back([&, run] {
                int status = 0;
                bool ended = false;
                Clock::time_point start = Clock::now();
                const auto [watch, pid] =
                    StartIn(root / "spans" / (std::string(command.what) + std::to_string(run)), command, old);
                if (command.words == RunWords) {
                    TemporaryAppears(watch, pid, command.isTemporary, status, ended);
                    start = Clock::now();
                }
                close(watch);
                if (!ended) EndsWithin(pid, std::chrono::seconds(60), status);
                spans[size_t(run)] = Clock::now() - start;
            });
        for (std::thread& thread : threads) thread.join();
        return *std::max_element(spans.begin(), spans.end());
    }

    // Kills `command` at random moments of its span, in many trials at once,
    // each command run by the host in `hostCommand` with every path named
    // whole and its streams in the one folder of the test, never read.
    Outcome Kill(const KilledCommand& command) {
        const auto [old, replaced] = Versions(command);
        EXPECT_NE(old, replaced) << command.what;
        const Clock::duration span = Span(command, old) * 6 / 5;
        const bool wine = IsWine(hostCommand);
        const bool withinWrite = command.words == RunWords;
        Outcome outcome;
        std::mutex lock;
        const unsigned seed = std::random_device()();
        std::vector<std::thread> threads;
        for (int worker = 0; worker < kWorkers; ++worker)
            threads.emplace_back([&, worker] {
                std::mt19937 random(seed + unsigned(worker));
                std::uniform_int_distribution<int64_t> moment(0, span.count());
                for (int trial = worker; trial < command.kills; trial += kWorkers) {
                    const fs::path folder = root / "kills" / (std::string(command.what) + std::to_string(trial));
                    int status = 0;
                    bool ended = false;
                    const auto [watch, pid] = StartIn(folder, command, old);
                    if (withinWrite) TemporaryAppears(watch, pid, command.isTemporary, status, ended);
                    close(watch);
                    const Clock::duration wait(moment(random));
                    if (!ended && !EndsWithin(pid, wait, status)) {
                        kill(pid, SIGKILL);
                        waitpid(pid, &status, 0);
                    }
                    // Wine's server finishes what the killed program asked
                    // of it, a rename included, on its own time.
                    if (wine) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    const std::string left = ReadFile(folder / command.file);
                    bool temporaryLeft = false;
                    std::string strays;
                    for (const std::string& name : FilesIn(folder)) {
                        if (command.isTemporary(name)) temporaryLeft = true;
                        else if (name != command.file && name != "ok.script") strays += " " + name;
                    }
                    const std::lock_guard<std::mutex> held(lock);
                    const std::string where = std::string(command.what) + " trial " + std::to_string(trial) +
                                              " (seed " + std::to_string(seed) + ", killed after " +
                                              std::to_string(wait / std::chrono::microseconds(1)) + " us): ";
                    if (left == old) ++outcome.old;
                    else if (left == replaced) ++outcome.replaced;
                    else outcome.faults.push_back(where + command.file + " is neither version (" +
                                                  std::to_string(left.size()) + " bytes)");
                    if (!strays.empty()) outcome.faults.push_back(where + "left" + strays);
                    if (temporaryLeft && left == old) ++outcome.killedWriting;
                }
            });
        for (std::thread& thread : threads) thread.join();
        return outcome;
    }
};

TEST_F(KillTest, AKilledSaveOrWriteLeavesTheOldFileOrTheNewWhole) {
    for (const auto& host : hosts) {
        SCOPED_TRACE(host.back());
        hostCommand = host;
        // The Windows dialogs need a display.
        const bool dialogs = !IsWine(host) || std::getenv("DISPLAY");
        const KilledCommand commands[] = {
            {"settings", SettingsWords, "ormel_04.dat", IsSaveTemporary, dialogs ? 60 : 100},
            {"options", OptionsWords, "ormel_04.dat", IsSaveTemporary, dialogs ? 40 : 0},
            {"run", RunWords, "out.png", IsOutTemporary, 100},
        };
        for (const KilledCommand& command : commands) {
            if (!command.kills) continue;
            const Outcome outcome = Kill(command);
            for (const std::string& fault : outcome.faults) ADD_FAILURE() << fault;
            EXPECT_EQ(outcome.old + outcome.replaced, command.kills) << command.what;
            std::printf("%s %s: %d kills, old file %d, new file %d, killed mid-write %d\n",
                        IsWine(host) ? "wine" : "native", command.what, command.kills, outcome.old,
                        outcome.replaced, outcome.killedWriting);
            // The kills within a write found it under way, enough of them to
            // mean something; on a loaded machine fewer do.
            if (command.words == RunWords) {
                EXPECT_GT(outcome.killedWriting, command.kills / 10);
            }
        }
    }
}

}  // namespace
