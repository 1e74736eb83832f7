// Checks a plug-in's compiled resources (the .res that both builds carry)
// against its table of strings and dialog templates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ExpectedControl {
    int32_t id;
    uint16_t classAtom;
    uint32_t style;
    uint32_t exStyle;
    const char* text;  // UTF-8
    int16_t x, y, cx, cy;
};

struct ExpectedDialog {
    uint16_t language;
    const char* caption;  // UTF-8
    int16_t x, y, cx, cy;
    const char* typeface;
    std::vector<ExpectedControl> controls;
};

struct ExpectedResources {
    const char* resPath;
    const char* englishTitle;
    const char* japaneseTitle;
    std::vector<ExpectedDialog> dialogs;  // none for a plug-in without options
};

constexpr uint16_t kButton = 0x80, kStatic = 0x82, kScrollBar = 0x84;
constexpr uint16_t kEnglish = 1033, kJapanese = 1041;

// Every look the dialogs share is checked here; the table gives the rest.
void CheckResources(const ExpectedResources& expected);
