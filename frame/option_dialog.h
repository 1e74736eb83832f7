// The option dialog: one procedure for every plug-in, driven by the plug-in's
// DialogDescription.
#pragma once

#include "platform/win32.h"

// What a scroll value's readout shows for a value.
enum ReadoutForm : int32_t {
    kReadoutValue,          // the value itself
    kReadoutTwiceMinusOne,  // 2 x value - 1
    kReadoutPlusTwo,        // value + 2
};

// A record field bound to a horizontal scroll bar and a numeric readout.
struct ScrollBinding {
    int32_t* value;
    int32_t barId;
    int32_t readoutId;
    int32_t minimum;
    int32_t maximum;
    int32_t pageDown;
    int32_t pageUp;
    ReadoutForm readoutForm;
};

// Automatic radio buttons with consecutive IDs; the field holds the index of
// the selected one. Fields are 16 or 32 bits wide.
struct RadioGroup {
    void* field;
    int32_t fieldBytes;
    int32_t firstId;
    int32_t lastId;
};

// An automatic check box; the field receives 1 or 0 on OK.
struct CheckBox {
    int32_t* field;
    int32_t id;
};

// A record colour with its swatch, readouts, custom colours and the button
// that picks it. A pick may also select a radio button (selectGroup >= 0).
struct ColorBinding {
    COLORREF* color;
    COLORREF* customColors;
    int32_t swatchId;
    int32_t redId;
    int32_t greenId;
    int32_t blueId;
    int32_t buttonId;
    int32_t selectGroup;
    int32_t selectIndex;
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
    int32_t scrollCount;
};

constexpr int32_t kMaxScrollBindings = 4;

INT_PTR CALLBACK OptionDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The shared controls, as the dialog procedure uses them.
void ScrollValueSetUp(HWND dialog, const ScrollBinding& binding, int32_t slot);
void ScrollValueStep(HWND dialog, const ScrollBinding& binding, int32_t slot, int32_t code,
                     int32_t thumb);
void ColorSwatch(HWND dialog, int32_t id, COLORREF color);
void ColorReadouts(HWND dialog, int32_t redId, int32_t greenId, int32_t blueId, COLORREF color);
void PickColor(HWND dialog, COLORREF* color, COLORREF* customColors, int32_t swatchId,
               int32_t redId, int32_t greenId, int32_t blueId);
