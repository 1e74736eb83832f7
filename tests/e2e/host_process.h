// ormel-host as users run it: a separate process on real files, with an
// environment of the test's own so that no locale or settings folder of the
// machine leaks in.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

struct HostResult {
    int status;
    std::string out;
    std::string err;
    // The signal that ended the host, or 0 when it exited.
    int signal = 0;
    // The host's peak resident memory.
    long peakKilobytes = 0;
};

inline std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Pixels as stb holds them: red, green, blue, alpha interleaved, `channels`
// per pixel (1 grey, 2 grey and alpha, 3 RGB, 4 RGBA).
struct Picture {
    int width;
    int height;
    int channels;
    std::vector<uint8_t> bytes;
};

// Corner cases of the kernel first, then a fixed pseudo-random sequence.
inline Picture MakePicture(int width, int height, int channels) {
    static const uint8_t leading[] = {0,   0,   0,   255, 255, 255, 127, 127, 127, 200, 100,
                                      50,  10,  20,  30,  100, 127, 154, 127, 127, 128, 255,
                                      0,   0,   99,  100, 101, 64,  64,  64,  191, 191, 191};
    Picture picture{width, height, channels, std::vector<uint8_t>(size_t(width * height * channels))};
    uint32_t seed = 12345;
    for (size_t i = 0; i < picture.bytes.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        picture.bytes[i] = i < sizeof leading ? leading[i] : uint8_t(seed >> 16);
    }
    return picture;
}

inline void SavePicture(const Picture& picture, const fs::path& path) {
    const std::string extension = path.extension().string();
    if (extension == ".ppm") {
        WriteFile(path, "P6\n" + std::to_string(picture.width) + " " +
                            std::to_string(picture.height) + "\n255\n" +
                            std::string(picture.bytes.begin(), picture.bytes.end()));
    } else if (extension == ".bmp") {
        ASSERT_TRUE(stbi_write_bmp(path.c_str(), picture.width, picture.height, picture.channels,
                                   picture.bytes.data()));
    } else {
        ASSERT_TRUE(stbi_write_png(path.c_str(), picture.width, picture.height, picture.channels,
                                   picture.bytes.data(), picture.width * picture.channels));
    }
}

inline Picture LoadPicture(const fs::path& path) {
    Picture picture{};
    stbi_uc* data = stbi_load(path.c_str(), &picture.width, &picture.height, &picture.channels, 0);
    if (!data) return picture;
    picture.bytes.assign(data, data + picture.width * picture.height * picture.channels);
    stbi_image_free(data);
    return picture;
}

// Red, green, blue of pixel i of a picture of any channel count.
inline std::array<uint8_t, 3> RgbOf(const Picture& picture, int i) {
    const uint8_t* pixel = &picture.bytes[size_t(i * picture.channels)];
    if (picture.channels < 3) return {pixel[0], pixel[0], pixel[0]};
    return {pixel[0], pixel[1], pixel[2]};
}

inline int AlphaOf(const Picture& picture, int i) {
    if (picture.channels == 2 || picture.channels == 4)
        return picture.bytes[size_t(i * picture.channels + picture.channels - 1)];
    return -1;
}

class HostTest : public testing::Test {
protected:
    void SetUp() override {
        // A parameterised test's name holds a "/".
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        root = fs::temp_directory_path() / ("ormel_e2e_" + std::to_string(getpid()) + "_" + name);
        fs::remove_all(root);
        work = root / "work";
        fs::create_directories(work);
        fs::create_directories(root / "streams");
        // The default settings folder of the test's own HOME, empty: a run
        // takes the defaults from it without a word.
        fs::create_directories(root / "home" / ".config" / "ormel");
    }

    void TearDown() override { fs::remove_all(root); }

    // Runs ormel-host in `work` with HOME inside the test's folder unless
    // `environment` names one, `environment` added and standard input read
    // from `standardInput`.
    HostResult Host(const std::vector<std::string>& arguments,
                    std::vector<std::string> environment = {"LANG=C"},
                    const fs::path& standardInput = "/dev/null") {
        return WaitForHost(StartHost(arguments, std::move(environment), standardInput));
    }

    // Host's start, without waiting for the host to end; -1 when it cannot
    // start.
    pid_t StartHost(const std::vector<std::string>& arguments, std::vector<std::string> environment = {"LANG=C"},
                    const fs::path& standardInput = "/dev/null") {
        std::vector<std::string> words = hostCommand;
        words.insert(words.end(), arguments.begin(), arguments.end());
        if (std::none_of(environment.begin(), environment.end(),
                         [](const std::string& entry) { return entry.rfind("HOME=", 0) == 0; }))
            environment.push_back("HOME=" + (root / "home").string());
        std::vector<char*> argv, envp;
        for (std::string& word : words) argv.push_back(word.data());
        for (std::string& entry : environment) envp.push_back(entry.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, standardInput.c_str(), O_RDONLY, 0);
        if (standardOutput >= 0) posix_spawn_file_actions_adddup2(&actions, standardOutput, 1);
        else posix_spawn_file_actions_addopen(&actions, 1, OutPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, ErrPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, words[0].c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? pid : -1;
    }

    // Status -1 when a signal ended the host, or when it never started.
    HostResult WaitForHost(pid_t pid) {
        if (pid < 0) return {-1, "", "spawn failed"};
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(OutPath()), ReadFile(ErrPath()),
                WIFSIGNALED(status) ? WTERMSIG(status) : 0, usage.ru_maxrss};
    }

    fs::path OutPath() const { return root / "streams" / "out"; }
    fs::path ErrPath() const { return root / "streams" / "err"; }

    // Runs ormel-host in `work` with a terminal for its standard streams:
    // its status, and in `out` all that it showed there.
    HostResult OnTerminal(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), hostCommand.begin(), hostCommand.end());
        std::vector<char*> argv;
        for (std::string& word : arguments) argv.push_back(word.data());
        argv.push_back(nullptr);
        int terminal = -1;
        const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
        if (pid < 0) return {-1, "", "forkpty failed"};
        if (pid == 0) {
            if (chdir(work.c_str()) == 0) execv(argv[0], argv.data());
            _exit(127);
        }
        std::string shown;
        char buffer[4096];
        for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, size_t(got));
        close(terminal);
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, shown, ""};
    }

    fs::path root;
    fs::path work;
    // A descriptor that the host gets as its standard output instead of
    // OutPath(), when set.
    int standardOutput = -1;
    // The program and its first words: the native host, or Wine and the
    // Windows one.
    std::vector<std::string> hostCommand = {ORMEL_HOST};
};

// Runs by the native host and, with ORMEL_WINE_HOST set (a ctest entry of
// its own), by the Windows host under Wine too.
class BothHostsTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        if (const char* wineHost = std::getenv("ORMEL_WINE_HOST")) hosts.push_back({"wine", wineHost});
        for (const char* name : {"WINEPREFIX", "PATH", "DISPLAY", "XAUTHORITY"})
            if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
        settings = root / "settings";
        fs::create_directory(settings);
    }

    // One run by the given host, with `more` added to the environment; a
    // command that reads settings runs in the test's own folder unless the
    // words name one (Wine's APPDATA is the prefix's, which every test
    // shares). Standard error without Wine's carriage returns.
    HostResult Run(const std::vector<std::string>& host, std::vector<std::string> words,
                   const std::vector<std::string>& more = {}, const fs::path& standardInput = "/dev/null") {
        hostCommand = host;
        const bool readsSettings = !words.empty() && words[0] != "list" && words[0] != "info";
        if (readsSettings && std::find(words.begin(), words.end(), "--settings-dir") == words.end())
            words.insert(words.end(), {"--settings-dir", settings.string()});
        std::vector<std::string> runEnvironment = environment;
        runEnvironment.insert(runEnvironment.end(), more.begin(), more.end());
        HostResult result = Host(words, runEnvironment, standardInput);
        result.err.erase(std::remove(result.err.begin(), result.err.end(), '\r'), result.err.end());
        return result;
    }

    static bool IsWine(const std::vector<std::string>& host) { return host[0] == "wine"; }

    std::vector<std::vector<std::string>> hosts = {{ORMEL_HOST}};
    std::vector<std::string> environment = {"LANG=C", "WINEDEBUG=-all"};
    // Beside `work`, whose files the tests count.
    fs::path settings;
};

// One line on stderr that says who speaks, in the host's own words.
inline void ExpectOneErrorLine(const std::string& err) {
    EXPECT_EQ(err.rfind("ormel-host: ", 0), 0u) << err;
    EXPECT_EQ(err.find("filesystem error"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.back(), '\n') << err;
}

