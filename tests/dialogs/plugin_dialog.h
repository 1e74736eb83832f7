// A plug-in's option dialog opened through FilterOption with a scripted
// user, over the fixture's temporary settings folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/frame/plugin_fixture.h"

// A readout's text for a number.
inline std::u16string Decimal(uint32_t value) {
    const std::string digits = std::to_string(value);
    return {digits.begin(), digits.end()};
}

// The five ways a user ends a dialog, and whether each saves.
struct DialogEnding {
    const char* what;
    bool (*act)(HWND dialog);
    bool saves;
};

inline const DialogEnding kDialogEndings[] = {
    {"OK", [](HWND d) { return standin::Click(d, IDOK); }, true},
    {"Enter", standin::PressEnter, true},
    {"Cancel", [](HWND d) { return standin::Click(d, IDCANCEL); }, false},
    {"Escape", standin::PressEscape, false},
    {"close box", standin::CloseBox, false},
};

// The records under test, field by field.
inline Bytes PosterizeRecord(int32_t levelIndex, uint32_t reserved) {
    return Words({uint32_t(levelIndex), reserved});
}

inline Bytes BurnRecord(int32_t burnLevel, uint32_t reserved) {
    return Words({uint32_t(burnLevel), reserved});
}

inline Bytes HiLightRecord(int32_t redPlus, int32_t greenPlus, int32_t bluePlus) {
    return Words({uint32_t(redPlus), uint32_t(greenPlus), uint32_t(bluePlus)});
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

// Value->Color's and Saturation->Color's record: every custom colour of a
// colour the same.
inline Bytes TwoColorRecord(int32_t highLevel, int32_t lowLevel, COLORREF high, COLORREF low,
                            COLORREF highCustom = 0x00808080, COLORREF lowCustom = 0x00808080) {
    Bytes bytes = Words({uint32_t(highLevel), uint32_t(lowLevel)});
    for (const auto& [color, custom] : {std::pair{high, highCustom}, std::pair{low, lowCustom}}) {
        const Bytes words = Words({color, custom, custom, custom, custom, custom, custom, custom,
                                   custom, custom, custom, custom, custom, custom, custom, custom,
                                   custom});
        bytes.insert(bytes.end(), words.begin(), words.end());
    }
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

class PluginDialogTest : public PluginFixture {
protected:
    void TearDown() override {
        standin::SetDialogDriver(nullptr);
        standin::SetColorPickerDriver(nullptr);
        standin::SetDialogCreationFailure(false);
        PluginFixture::TearDown();
    }

    // FilterOption with `user` in the user's place; the number of dialogs
    // that opened.
    int OpenOptions(const PluginExports& plugin, const std::string& directory,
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
    int OpenOptions(const PluginExports& plugin, const std::function<void(HWND dialog)>& user) {
        return OpenOptions(plugin, settingsDir, user);
    }

    // The names in the settings folder.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};
