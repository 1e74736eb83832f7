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
// that picks it. A pick may also select a radio button (selectGroup >= 0,
// an index into the dialog's radio groups).
struct ColorBinding {
    const RecordField* color;
    const RecordField* customColors;
    int32_t swatchId;
    int32_t redId;
    int32_t greenId;
    int32_t blueId;
    int32_t buttonId;
    int32_t selectGroup = -1;
    int32_t selectIndex = 0;
};

constexpr int32_t kMaxScrollBindings = 4;

// One list of a dialog's controls, counted from the array it names; a list
// longer than `Max` does not compile.
template <typename Control, size_t Max = SIZE_MAX>
struct ControlList {
    const Control* items = nullptr;
    int32_t count = 0;

    constexpr ControlList() = default;
    template <size_t N>
    constexpr ControlList(const Control (&array)[N]) : items(array), count(int32_t(N)) {
        static_assert(N <= Max, "more controls than the open dialog keeps handles for");
    }
    constexpr const Control& operator[](int32_t i) const { return items[i]; }
    constexpr const Control* begin() const { return items; }
    constexpr const Control* end() const { return items + count; }
};

// A dialog's controls, each list in the order the dialog sets them up.
struct DialogDescription {
    ControlList<ColorBinding> colors = {};
    ControlList<RadioGroup> radioGroups = {};
    ControlList<CheckBox> checkBoxes = {};
    ControlList<ScrollBinding, kMaxScrollBindings> scrolls = {};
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
