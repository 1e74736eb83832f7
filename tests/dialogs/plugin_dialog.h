// A plug-in loaded through the stand-in, its option dialog opened through
// FilterOption with a scripted user, over a temporary settings folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/frame/plugin_module.h"

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// Little-endian 32-bit words, as a record stores them.
inline Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(w >> (8 * i)));
    return bytes;
}

inline uint32_t WordAt(const Bytes& bytes, size_t offset) {
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = word << 8 | bytes.at(offset + size_t(i));
    return word;
}

inline void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A readout's text for a number.
inline std::u16string Decimal(uint32_t value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

// The file's bytes; nothing when there is no file.
inline std::optional<Bytes> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The two records under test, field by field.
inline Bytes PosterizeRecord(int32_t levelIndex, uint32_t reserved) {
    return Words({uint32_t(levelIndex), reserved});
}

inline Bytes HueColorRecord(int32_t level, COLORREF target, uint16_t hueMode,
                            std::array<uint8_t, 2> reserved = {0, 0},
                            COLORREF custom = 0x00808080) {
    Bytes bytes = Words({uint32_t(level), target});
    for (int i = 0; i < 16; ++i) {
        const Bytes word = Words({custom});
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    bytes.insert(bytes.end(), {uint8_t(hueMode), uint8_t(hueMode >> 8), reserved[0], reserved[1]});
    return bytes;
}

// LC_ALL set for as long as it lives, which decides the resource language.
struct ScopedLanguage {
    explicit ScopedLanguage(const char* locale) {
        if (const char* old = std::getenv("LC_ALL")) saved = old;
        setenv("LC_ALL", locale, 1);
    }
    ~ScopedLanguage() {
        if (saved) setenv("LC_ALL", saved->c_str(), 1);
        else unsetenv("LC_ALL");
    }
    std::optional<std::string> saved;
};

class PluginDialogTest : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ormel-dialogs-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        settingsDir = dir.string() + "/";
        progressWindow = standin::RegisterWindow([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    }
    void TearDown() override {
        standin::SetDialogDriver(nullptr);
        standin::SetColorPickerDriver(nullptr);
        standin::SetDialogCreationFailure(false);
        standin::UnregisterWindow(progressWindow);
        for (HMODULE module : loaded) FreeLibrary(module);
        fs::remove_all(dir);
    }

    PluginModule Load(const char* path) {
        PluginModule plugin = LoadPlugin(path);
        if (plugin.module) loaded.push_back(plugin.module);
        return plugin;
    }

    // FilterOption with `user` in the user's place; the number of dialogs
    // that opened.
    int OpenOptions(const PluginModule& plugin, const std::string& directory,
                    const std::function<void(HWND dialog)>& user) {
        int opened = 0;
        standin::SetDialogDriver([&](HWND dialog) {
            ++opened;
            user(dialog);
        });
        EXPECT_EQ(plugin.option(nullptr, directory.c_str()), 1);
        standin::SetDialogDriver(nullptr);
        return opened;
    }
    int OpenOptions(const PluginModule& plugin, const std::function<void(HWND dialog)>& user) {
        return OpenOptions(plugin, settingsDir, user);
    }

    // What a run makes of one pixel (bytes blue, green, red).
    std::array<uint8_t, 3> RunOnPixel(const PluginModule& plugin, std::array<uint8_t, 3> pixel) {
        Pixel = pixel;
        RowProc put = [](int32_t, int32_t, int32_t, void* buffer, int32_t) -> int32_t {
            std::memcpy(Pixel.data(), buffer, 3);
            return 0;
        };
        RowProc get = [](int32_t, int32_t, int32_t, void* buffer, int32_t) -> int32_t {
            std::memcpy(buffer, Pixel.data(), 3);
            return 0;
        };
        const ImageExtent extent{1, 1};
        EXPECT_EQ(plugin.proc(progressWindow, &extent, &put, &get, settingsDir.c_str()), 1);
        return Pixel;
    }

    // The names in the settings folder.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path dir;
    std::string settingsDir;
    std::vector<HMODULE> loaded;
    HWND progressWindow = nullptr;
    static inline std::array<uint8_t, 3> Pixel;
};
