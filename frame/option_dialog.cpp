/*
 * Runs the option dialog straight on the plug-in's record, with the control lists in Plugin.dialog
 * deciding which control edits which field. Opening copies the record into the controls.
 * Scrolling, radio clicks and colour picks then write to the record at once, while check boxes are
 * read only on OK. The dialog's result tells FilterOption whether to save. ScrollBars is shared by
 * all calls, so one dialog can be open at a time.
 */
#include "frame/option_dialog.h"

#include "frame/plugin.h"

// The record's 32-bit words that a field names; its offset comes from the
// record's own struct, so the word is aligned.
static int32_t* RecordWord(const RecordField& field) {
    return reinterpret_cast<int32_t*>(static_cast<uint8_t*>(Plugin.record) + field.offset);
}

// For a custom colours field this points to the first of its 16 elements, which the picker uses as
// an array.
static COLORREF* RecordColors(const RecordField& field) {
    return reinterpret_cast<COLORREF*>(RecordWord(field));
}

// Scroll bar windows of the open dialog, one per binding, looked up when it opens.
static HWND ScrollBars[kMaxScrollBindings];

// The value a scroll code leads to.
static int32_t ScrollValueNext(const RecordField& field, const ScrollBinding& binding,
                               int32_t value, int32_t code, int32_t thumb) {
    switch (code) {
        // A value already below the minimum, as a damaged record may hold, stays put here instead
        // of moving further away.
        case SB_LINELEFT: return value > field.minimum ? value - 1 : value;
        case SB_LINERIGHT: return value < field.maximum ? value + 1 : value;
        // Reckoned in 64 bits so that a value near the int32 limit cannot overflow. With value 5,
        // pageDown 10 and minimum 0, lowered is -5 and the result is 0.
        case SB_PAGELEFT: {
            const int64_t lowered = int64_t(value) - binding.pageDown;
            return lowered > field.minimum ? int32_t(lowered) : field.minimum;
        }
        case SB_PAGERIGHT: {
            const int64_t raised = int64_t(value) + binding.pageUp;
            return raised < field.maximum ? int32_t(raised) : field.maximum;
        }
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: return thumb & 0xFFFF;
        // Other codes, such as SB_ENDSCROLL at the end of a scroll, keep the value.
        default: return value;
    }
}

// The mask selects which members SetScrollInfo reads: set-up passes range and position, a step
// only the position. A scroll bar control does not keep its thumb where the user drags it, so each
// step must set it again.
static void SetScrollPosition(HWND bar, UINT mask, const RecordField& field, int32_t value) {
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = mask;
    info.nMin = field.minimum;
    info.nMax = field.maximum;
    info.nPos = value;
    SetScrollInfo(bar, SB_CTL, &info, TRUE);
}

// The slot is the binding's index in the scroll list and must stay below kMaxScrollBindings.
// WM_HSCROLL later finds the binding by the handle stored here.
void ScrollValueSetUp(HWND dialog, const ScrollBinding& binding, int32_t slot) {
    const RecordField& field = *binding.field;
    const int32_t value = *RecordWord(field);
    // The readout may differ from the stored number: a stored 3 shows as 5 in the twice-minus-one
    // form.
    SetDlgItemInt(dialog, binding.readoutId, ReadoutOf(field.shown.form, value), FALSE);
    ScrollBars[slot] = GetDlgItem(dialog, binding.barId);
    SetScrollPosition(ScrollBars[slot], SIF_RANGE | SIF_POS, field, value);
}

// Changes the record first, then shows the new value on the bar and in the readout.
void ScrollValueStep(HWND dialog, const ScrollBinding& binding, int32_t slot, int32_t code,
                     int32_t thumb) {
    const RecordField& field = *binding.field;
    int32_t* value = RecordWord(field);
    *value = ScrollValueNext(field, binding, *value, code, thumb);
    SetScrollPosition(ScrollBars[slot], SIF_POS, field, *value);
    SetDlgItemInt(dialog, binding.readoutId, ReadoutOf(field.shown.form, *value), FALSE);
}

// Paints directly on the control's window, which does not remember it, so WM_PAINT has to repeat
// it.
void ColorSwatch(HWND dialog, int32_t id, COLORREF color) {
    HWND control = GetDlgItem(dialog, id);
    HDC dc = GetDC(control);
    HBRUSH brush = CreateSolidBrush(color);
    RECT inside;
    GetClientRect(control, &inside);
    // One pixel in, so the black frame stays visible.
    inside.left += 1;
    inside.top += 1;
    inside.right -= 1;
    inside.bottom -= 1;
    // FillRect leaves out the right and bottom edges: a 20 x 10 control is filled in columns 1 to
    // 18 and rows 1 to 8.
    FillRect(dc, &inside, brush);
    DeleteObject(brush);
    ReleaseDC(control, dc);
}

// A COLORREF keeps red in its low byte: 0x00336699 reads as red 153, green 102, blue 51.
void ColorReadouts(HWND dialog, int32_t redId, int32_t greenId, int32_t blueId, COLORREF color) {
    SetDlgItemInt(dialog, redId, color & 0xFF, FALSE);
    SetDlgItemInt(dialog, greenId, (color >> 8) & 0xFF, FALSE);
    SetDlgItemInt(dialog, blueId, (color >> 16) & 0xFF, FALSE);
}

// customColors must have room for 16 entries, because the picker reads and updates that array in
// place.
void PickColor(HWND dialog, COLORREF* color, COLORREF* customColors, int32_t swatchId,
               int32_t redId, int32_t greenId, int32_t blueId) {
    CHOOSECOLORA choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = dialog;
    choose.rgbResult = *color;
    choose.lpCustColors = customColors;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    ChooseColorA(&choose);
    // A cancelled picker leaves rgbResult at the initial colour.
    *color = choose.rgbResult;
    ColorSwatch(dialog, swatchId, *color);
    ColorReadouts(dialog, redId, greenId, blueId, *color);
}

// A 16-bit field reads as its unsigned value, a 32-bit one as signed.
static int32_t RadioIndex(const RadioGroup& group) {
    return int32_t(FieldElement(*group.field, Plugin.record, 0));
}

// A choice field may be 2 bytes wide, so the index goes through SetFieldElement; a write through
// RecordWord would also overwrite the two bytes after it.
static void SetRadioIndex(const RadioGroup& group, int32_t index) {
    SetFieldElement(*group.field, Plugin.record, 0, uint32_t(index));
}

// The field's maximum is its last index: three choices from ID 100 end at 102.
static int32_t LastRadioId(const RadioGroup& group) { return group.firstId + group.field->maximum; }

static void CheckRadio(HWND dialog, const RadioGroup& group, int32_t index) {
    // Wraps instead of overflowing for a damaged index; any index outside the
    // group simply checks none of its buttons.
    CheckRadioButton(dialog, group.firstId, LastRadioId(group),
                     int32_t(UINT(group.firstId) + UINT(index)));
}

static void PaintSwatches(HWND dialog, const DialogDescription& d) {
    for (const ColorBinding& c : d.colors) ColorSwatch(dialog, c.swatchId, *RecordColors(*c.color));
}

static void InitDialog(HWND dialog, const DialogDescription& d) {
    for (const ColorBinding& c : d.colors) {
        const COLORREF color = *RecordColors(*c.color);
        ColorSwatch(dialog, c.swatchId, color);
        ColorReadouts(dialog, c.redId, c.greenId, c.blueId, color);
    }
    for (const RadioGroup& group : d.radioGroups) CheckRadio(dialog, group, RadioIndex(group));
    for (const CheckBox& box : d.checkBoxes) CheckDlgButton(dialog, box.id, UINT(*RecordWord(*box.field)));
    for (int32_t i = 0; i < d.scrolls.count; ++i) ScrollValueSetUp(dialog, d.scrolls[i], i);
}

static void Command(HWND dialog, const DialogDescription& d, int32_t id) {
    if (id == IDOK) {
        // Automatic check boxes keep their own state until now. The other controls have already
        // updated the record.
        for (const CheckBox& box : d.checkBoxes)
            *RecordWord(*box.field) = IsDlgButtonChecked(dialog, box.id) == BST_CHECKED ? 1 : 0;
        // FilterOption saves only on a result above zero, so this 1 confirms the settings and the
        // 0 of a cancel leaves the file as it was.
        EndDialog(dialog, 1);
        return;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, 0);
        return;
    }
    for (const RadioGroup& group : d.radioGroups) {
        // The clicked automatic button has already moved the mark, so only the record needs the
        // index: ID 102 in a group from 100 stores 2.
        if (id >= group.firstId && id <= LastRadioId(group)) SetRadioIndex(group, id - group.firstId);
    }
    for (const ColorBinding& c : d.colors) {
        if (id != c.buttonId) continue;
        PickColor(dialog, RecordColors(*c.color), RecordColors(*c.customColors), c.swatchId,
                  c.redId, c.greenId, c.blueId);
        // Checking a button from code sends no click, so both the record and the buttons are set
        // here.
        if (c.selectGroup >= 0) {
            const RadioGroup& group = d.radioGroups[c.selectGroup];
            SetRadioIndex(group, c.selectIndex);
            CheckRadio(dialog, group, c.selectIndex);
        }
    }
}

// Needs a plug-in with a dialog description, as the pointer is used unchecked. Returning 0 leaves
// a message to the dialog manager's default handling.
INT_PTR CALLBACK OptionDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const DialogDescription& d = *Plugin.dialog;
    switch (message) {
        case WM_INITDIALOG:
            InitDialog(dialog, d);
            return 1;
        case WM_PAINT:
            PaintSwatches(dialog, d);
            // The default handling that follows validates the window; without it WM_PAINT would
            // keep coming.
            return 0;
        case WM_COMMAND:
            Command(dialog, d, LOWORD(wParam));
            return 0;
        case WM_SYSCOMMAND:
            if (LOWORD(wParam) == SC_CLOSE) EndDialog(dialog, 0);
            return 0;
        case WM_HSCROLL:
            for (int32_t i = 0; i < d.scrolls.count; ++i) {
                // lParam is the handle of the bar that sent the message, which picks the binding.
                if (HWND(lParam) != ScrollBars[i]) continue;
                ScrollValueStep(dialog, d.scrolls[i], i, LOWORD(wParam), HIWORD(wParam));
                return 1;
            }
            return 0;
        default:
            return 0;
    }
}
