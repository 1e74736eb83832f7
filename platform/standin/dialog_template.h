// Reading a compiled DIALOGEX template (the data of an RT_DIALOG resource).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/standin/res_file.h"

namespace standin {

constexpr uint32_t kDialogStyleSetFont = 0x40;

// The predefined control classes, by the atom a template names them with.
constexpr uint16_t kClassButton = 0x80;
constexpr uint16_t kClassEdit = 0x81;
constexpr uint16_t kClassStatic = 0x82;
constexpr uint16_t kClassListBox = 0x83;
constexpr uint16_t kClassScrollBar = 0x84;
constexpr uint16_t kClassComboBox = 0x85;

// Rectangles are in dialog units: position and size.
struct DialogItemTemplate {
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    int32_t id = 0;
    ResourceName windowClass;  // an atom above, or a class name
    ResourceName text;         // the control text, or a resource ordinal
    std::vector<uint8_t> creationData;
};

struct DialogTemplate {
    uint32_t helpId = 0;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    ResourceName menu;
    ResourceName windowClass;
    std::u16string caption;
    // Present when the style has kDialogStyleSetFont.
    uint16_t pointSize = 0;
    uint16_t weight = 0;
    uint8_t italic = 0;
    uint8_t charset = 0;
    std::u16string typeface;
    std::vector<DialogItemTemplate> items;
};

// Throws ResourceFormatError for anything but a complete DIALOGEX template.
DialogTemplate ReadDialogTemplate(std::span<const uint8_t> bytes);

}  // namespace standin
