// The option dialog: one procedure for every plug-in, driven by the plug-in's
// DialogDescription.
#pragma once

#include "frame/record_fields.h"
#include "platform/win32.h"

// A number field bound to a horizontal scroll bar and a numeric readout; the
// range and the readout's form are the field's.
struct ScrollBinding {
    const RecordField* field;
    int32_t barId;
    int32_t readoutId;
    int32_t pageDown;
    int32_t pageUp;
};

// Automatic radio buttons with consecutive IDs from firstId, one per choice
// of the field, which holds the index of the selected one.
struct RadioGroup {
    const RecordField* field;
    int32_t firstId;
};

// An automatic check box; the field receives 1 or 0 on OK.
struct CheckBox {
    const RecordField* field;
    int32_t id;
};

// A record colour with its swatch, readouts, custom colours and the button
// that picks it. A pick may also select a radio button (selectGroup >= 0).
struct ColorBinding {
    const RecordField* color;
    const RecordField* customColors;
    int32_t swatchId;
    int32_t redId;
    int32_t greenId;
    int32_t blueId;
    int32_t buttonId;
    int32_t selectGroup;
    int32_t selectIndex;
};

constexpr int32_t kMaxScrollBindings = 4;

// Reached only while compiling, for a description with more scroll bindings
// than the open dialog keeps bar handles for.
void TooManyScrollBindings();

// How many scroll bindings a description lists: a count outside
// 0..kMaxScrollBindings does not compile.
struct ScrollCount {
    consteval ScrollCount(int32_t count) : value(count) {
        if (count < 0 || count > kMaxScrollBindings) TooManyScrollBindings();
    }
    constexpr operator int32_t() const { return value; }
    int32_t value;
};

// A dialog's controls, each list in the order the dialog sets them up.
struct DialogDescription {
    const ColorBinding* colors;
    int32_t colorCount;
    const RadioGroup* radioGroups;
    int32_t radioGroupCount;
    const CheckBox* checkBoxes;
    int32_t checkBoxCount;
    const ScrollBinding* scrolls;
    ScrollCount scrollCount;
};

INT_PTR CALLBACK OptionDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The shared controls, as the dialog procedure uses them.
void ScrollValueSetUp(HWND dialog, const ScrollBinding& binding, int32_t slot);
void ScrollValueStep(HWND dialog, const ScrollBinding& binding, int32_t slot, int32_t code,
                     int32_t thumb);
void ColorSwatch(HWND dialog, int32_t id, COLORREF color);
void ColorReadouts(HWND dialog, int32_t redId, int32_t greenId, int32_t blueId, COLORREF color);
void PickColor(HWND dialog, COLORREF* color, COLORREF* customColors, int32_t swatchId,
               int32_t redId, int32_t greenId, int32_t blueId);
