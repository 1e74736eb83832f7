// The dialog manager: modal dialogs built from a module's DIALOGEX template,
// with the controls' state kept as the system's own controls keep it, and run
// under the driver that the host installs in place of a user.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/standin/dialog_template.h"
#include "platform/standin/dialog_windows.h"
#include "platform/standin/res_file.h"
#include "platform/standin/standin.h"

// Runs modal dialogs without a screen or a user. DialogBoxParamA turns a template into a Dialog,
// registers its windows, files it in the shared map, sends the opening messages and then hands the
// window to the driver. The driver acts through calls such as Click, Scroll and PressEnter, which
// send messages straight to the dialog procedure; the procedure in turn reads and changes control
// state through the Win32 calls at the end and finishes with EndDialog. EndDialog only marks the
// dialog, so its state stays readable until DialogBoxParamA returns and tears it down.
constexpr UINT kMessageClose = 0x0010;          // WM_CLOSE
constexpr WORD kButtonClicked = 0;              // BN_CLICKED
constexpr uint32_t kStyleGroup = 0x00020000;    // WS_GROUP
// The low four bits hold one number, not separate flags, so they must be masked and compared
// whole: a style of 0x50010009 gives 9, an automatic radio button.
constexpr uint32_t kButtonTypeMask = 0x000F;    // BS_TYPEMASK

enum ButtonType : uint32_t {
    kDefaultPushButton = 1,
    kCheckBox = 2,
    kAutoCheckBox = 3,
    kRadioButton = 4,
    kThreeState = 5,
    kAutoThreeState = 6,
    kGroupBox = 7,
    kAutoRadioButton = 9,
};

namespace {

// One control of a dialog. The check and scroll fields exist for every class, but SetCheck changes
// only buttons and SetScrollInfo only scroll bars.
struct Control {
    // Null until CreateWindows runs, which happens before the dialog enters the map.
    HWND window;
    int32_t id;
    uint16_t classAtom;
    uint32_t style;
    std::u16string text;
    RECT client;
    UINT checkState;
    int scrollMinimum, scrollMaximum, scrollPosition;
};

// Must keep its address for as long as its window is registered, because the window's callback
// holds a reference to it; hence the map owns it through a pointer.
struct Dialog {
    HWND window;
    DLGPROC procedure;
    RECT client;
    // In template order, which decides radio groups, the default button and the control passed to
    // WM_INITDIALOG. The list is not resized after BuildDialog, so pointers into it last as long
    // as the dialog.
    std::vector<Control> controls;
    // Set by EndDialog while the dialog is still in the map; user actions are refused from then
    // on, but queries still work.
    bool ended;
    INT_PTR result;
};

}  // namespace

static bool CreationFails = false;
static INT_PTR LastResult = 0;

static standin::DialogDriver& Driver() {
    static standin::DialogDriver driver;
    return driver;
}

// Dialogs from creation to the end of DialogBoxParamA, by their window.
static std::map<HWND, std::unique_ptr<Dialog>>& Dialogs() {
    static std::map<HWND, std::unique_ptr<Dialog>> dialogs;
    return dialogs;
}

// Also finds a dialog that has ended but is not yet torn down; OpenDialog is the stricter lookup
// for user actions.
static Dialog* FindDialog(HWND window) {
    const auto found = Dialogs().find(window);
    return found == Dialogs().end() ? nullptr : found->second.get();
}

static Dialog* OpenDialog(HWND window) {
    Dialog* dialog = FindDialog(window);
    return dialog && !dialog->ended ? dialog : nullptr;
}

// The first control with the ID, as the system finds it.
static Control* FindControl(Dialog* dialog, int id) {
    // Accepting null lets callers pass a failed dialog lookup straight in and test only the final
    // result.
    if (!dialog) return nullptr;
    for (Control& control : dialog->controls)
        if (control.id == id) return &control;
    return nullptr;
}

// Searches every dialog in the map, since a control's handle alone does not tell which dialog owns
// it, and dialogs can be nested.
static Control* ControlOfWindow(HWND window) {
    for (const auto& [dialogWindow, dialog] : Dialogs())
        for (Control& control : dialog->controls)
            if (control.window == window) return &control;
    return nullptr;
}

static bool IsButton(const Control& control) { return control.classAtom == standin::kClassButton; }

// The BS_ type of a button.
static uint32_t TypeOf(const Control& control) { return control.style & kButtonTypeMask; }

// The class is tested first because the same low style bits mean something else in other control
// classes.
static bool IsButton(const Control& control, uint32_t type) {
    return IsButton(control) && TypeOf(control) == type;
}

// The predefined class that a template names by atom or by name.
static std::optional<uint16_t> ClassAtom(const standin::ResourceName& windowClass) {
    static const struct {
        uint16_t atom;
        const char16_t* name;
    } kClasses[] = {
        {standin::kClassButton, u"BUTTON"},   {standin::kClassEdit, u"EDIT"},
        {standin::kClassStatic, u"STATIC"},   {standin::kClassListBox, u"LISTBOX"},
        {standin::kClassScrollBar, u"SCROLLBAR"}, {standin::kClassComboBox, u"COMBOBOX"},
    };
    for (const auto& known : kClasses)
        if (standin::SameResourceName(windowClass, standin::OrdinalName(known.atom)) ||
            standin::SameResourceName(windowClass, standin::TextName(known.name)))
            return known.atom;
    return std::nullopt;
}

static standin::ResourceName TemplateName(LPCSTR name) {
    // A pointer value up to 0xFFFF is an integer ID and must not be dereferenced:
    // MAKEINTRESOURCEA(101) becomes ordinal 101.
    if (uintptr_t(name) <= 0xFFFF) return standin::OrdinalName(uint16_t(uintptr_t(name)));
    std::u16string text;
    // Going through uint8_t keeps bytes above 0x7F from being sign-extended: 0xE9 becomes 0x00E9,
    // not 0xFFE9.
    for (const char* c = name; *c; ++c) text.push_back(char16_t(uint8_t(*c)));
    return standin::TextName(std::move(text));
}

// The dialog as its template describes it, before any window exists; null
// when the module has no such template, it cannot be read, or it names a
// control class that does not exist.
static std::unique_ptr<Dialog> BuildDialog(HINSTANCE instance, LPCSTR name) {
    standin::DialogTemplate dialogTemplate;
    try {
        const auto data = standin::FindResourceData(
            standin::ModuleResources(instance), standin::OrdinalName(standin::kResourceTypeDialog),
            TemplateName(name), standin::ResourceLanguage());
        if (!data) return nullptr;
        dialogTemplate = standin::ReadDialogTemplate(*data);
    } catch (const standin::ResourceFormatError&) {
        return nullptr;
    }
    // The window and procedure stay null here; DialogBoxParamA fills them in once the whole
    // template has been accepted.
    auto dialog = std::make_unique<Dialog>(
        Dialog{nullptr, nullptr, {0, 0, dialogTemplate.cx, dialogTemplate.cy}, {}, false, 0});
    for (const standin::DialogItemTemplate& item : dialogTemplate.items) {
        const std::optional<uint16_t> atom = ClassAtom(item.windowClass);
        // One unknown class fails the whole dialog, and as no window is registered yet there is
        // nothing to undo.
        if (!atom) return nullptr;
        // A scroll bar control starts with the empty range 0..0.
        dialog->controls.push_back(Control{nullptr, item.id, *atom, item.style,
                                           item.text.isOrdinal ? u"" : item.text.text,
                                           {0, 0, item.cx, item.cy}, BST_UNCHECKED, 0, 0, 0});
    }
    return dialog;
}

// The call is synchronous, and the procedure may end the dialog during it, so callers with more to
// send must look at the ended flag again.
static LRESULT Send(Dialog& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return dialog.procedure(dialog.window, message, wParam, lParam);
}

// Each half is cut to 16 bits: low 5 and high 300 give 0x012C0005.
static WPARAM MakeWParam(int low, int high) {
    return WPARAM(uint16_t(low)) | WPARAM(uint16_t(high)) << 16;
}

// A button's command, as a click on it or its key sends it.
static void SendCommand(Dialog& dialog, int id) {
    const Control* control = FindControl(&dialog, id);
    Send(dialog, WM_COMMAND, MakeWParam(id, kButtonClicked),
         LPARAM(control ? control->window : nullptr));
}

static void CreateWindows(Dialog& dialog) {
    // Captures the dialog by reference, which stays valid when its owning pointer is moved into
    // the map, since the object itself does not move.
    dialog.window = standin::RegisterWindow([&dialog](UINT message, WPARAM wParam, LPARAM lParam) {
        return Send(dialog, message, wParam, lParam);
    });
    for (Control& control : dialog.controls)
        control.window = standin::RegisterWindow([](UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
}

// The window must be in the map, as the lookup is not checked. Erasing comes last because it frees
// the controls that the loop reads.
static void DestroyDialog(HWND window) {
    Dialog* dialog = FindDialog(window);
    for (const Control& control : dialog->controls) {
        standin::ForgetFills(control.window);
        standin::UnregisterWindow(control.window);
    }
    standin::ForgetFills(window);
    standin::UnregisterWindow(window);
    Dialogs().erase(window);
}

namespace {

// Tears the dialog down however DialogBoxParamA is left, a driver's exception included.
struct DialogLifetime {
    HWND window;
    ~DialogLifetime() { DestroyDialog(window); }
};

}  // namespace

// BM_SETCHECK: each kind of button holds at most its own states.
static void SetCheck(Control& control, UINT check) {
    if (!IsButton(control)) return;
    UINT most = BST_UNCHECKED;
    switch (TypeOf(control)) {
        case kCheckBox:
        case kAutoCheckBox:
        case kRadioButton:
        case kAutoRadioButton: most = BST_CHECKED; break;
        case kThreeState:
        case kAutoThreeState: most = 2; break;  // BST_INDETERMINATE
        default: break;
    }
    control.checkState = std::min(check, most);
}

// A click's check of an automatic radio button: its group runs from the
// nearest control at or before it that starts a group (or the first
// control) to the next one that starts a group.
static void CheckAutoRadioButton(Dialog& dialog, Control& clicked) {
    std::vector<Control>& controls = dialog.controls;
    size_t first = size_t(&clicked - controls.data());
    while (first > 0 && !(controls[first].style & kStyleGroup)) --first;
    size_t end = first + 1;
    while (end < controls.size() && !(controls[end].style & kStyleGroup)) ++end;
    for (size_t i = first; i < end; ++i)
        if (IsButton(controls[i], kAutoRadioButton)) controls[i].checkState = BST_UNCHECKED;
    // Has to follow the loop, which clears the clicked button too.
    clicked.checkState = BST_CHECKED;
}

namespace standin {

void SetDialogCreationFailure(bool fail) { CreationFails = fail; }

void SetDialogDriver(DialogDriver driver) { Driver() = std::move(driver); }

// Reads -1 from the start of a DialogBoxParamA call until that call, or one nested in it, finishes
// normally.
INT_PTR LastDialogResult() { return LastResult; }

// True means that the command was sent, not that the procedure acted on it.
bool Click(HWND window, int id) {
    Dialog* dialog = OpenDialog(window);
    Control* control = FindControl(dialog, id);
    if (!control || !IsButton(*control) || TypeOf(*control) == kGroupBox) return false;
    // The state changes before the command goes out, so the procedure already reads the new one.
    // Plain check boxes and radio buttons are left alone; the procedure must check them itself.
    if (TypeOf(*control) == kAutoCheckBox)
        control->checkState = control->checkState == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (TypeOf(*control) == kAutoRadioButton) CheckAutoRadioButton(*dialog, *control);
    SendCommand(*dialog, id);
    return true;
}

bool Scroll(HWND window, int id, int code, int position) {
    Dialog* dialog = OpenDialog(window);
    const Control* control = FindControl(dialog, id);
    if (!control || control->classAtom != kClassScrollBar) return false;
    // Nothing is stored here: the scroll bar moves only if the procedure calls SetScrollInfo. The
    // position travels in 16 bits, so 70000 would arrive as 4464.
    Send(*dialog, WM_HSCROLL, MakeWParam(code, position), LPARAM(control->window));
    return true;
}

// Uses the first default push button in template order, or IDOK when there is none.
bool PressEnter(HWND window) {
    Dialog* dialog = OpenDialog(window);
    if (!dialog) return false;
    const auto defaultButton =
        std::find_if(dialog->controls.begin(), dialog->controls.end(),
                     [](const Control& c) { return IsButton(c, kDefaultPushButton); });
    SendCommand(*dialog, defaultButton != dialog->controls.end() ? defaultButton->id : IDOK);
    return true;
}

bool PressEscape(HWND window) {
    Dialog* dialog = OpenDialog(window);
    if (!dialog) return false;
    SendCommand(*dialog, IDCANCEL);
    return true;
}

bool CloseBox(HWND window) {
    Dialog* dialog = OpenDialog(window);
    if (!dialog) return false;
    // A nonzero answer to either message means that the procedure handled it and stops the chain.
    // IDCANCEL goes out only if both answers were 0 and the dialog has not ended meanwhile.
    if (Send(*dialog, WM_SYSCOMMAND, SC_CLOSE, 0) == 0 &&
        Send(*dialog, kMessageClose, 0, 0) == 0 && !dialog->ended)
        SendCommand(*dialog, IDCANCEL);
    return true;
}

bool HasControl(HWND window, int id) { return FindControl(FindDialog(window), id) != nullptr; }

std::optional<ControlClass> ClassOfControl(HWND window, int id) {
    const Control* control = FindControl(FindDialog(window), id);
    if (!control) return std::nullopt;
    return ControlClass{control->classAtom, control->style};
}

std::u16string ControlText(HWND window, int id) {
    const Control* control = FindControl(FindDialog(window), id);
    return control ? control->text : u"";
}

// The indeterminate state, 2, does not count as checked; IsDlgButtonChecked returns it as it is.
bool IsChecked(HWND window, int id) {
    const Control* control = FindControl(FindDialog(window), id);
    return control && control->checkState == BST_CHECKED;
}

int ScrollPosition(HWND window, int id) {
    const Control* control = FindControl(FindDialog(window), id);
    return control ? control->scrollPosition : 0;
}

void ScrollRange(HWND window, int id, int* minimum, int* maximum) {
    const Control* control = FindControl(FindDialog(window), id);
    *minimum = control ? control->scrollMinimum : 0;
    *maximum = control ? control->scrollMaximum : 0;
}

// Also true for a window that is no dialog in the map, such as one already torn down.
bool DialogEnded(HWND window) { return OpenDialog(window) == nullptr; }

std::optional<RECT> ClientRectOf(HWND window) {
    if (const Dialog* dialog = FindDialog(window)) return dialog->client;
    if (const Control* control = ControlOfWindow(window)) return control->client;
    return std::nullopt;
}

}  // namespace standin

extern "C" {

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND, DLGPROC procedure,
                        LPARAM initParam) {
    // Set first so that each early return, and an exception from the driver, leaves the failure
    // value behind.
    LastResult = -1;
    if (CreationFails) return -1;
    std::unique_ptr<Dialog> built = BuildDialog(instance, templateName);
    if (!built) return -1;
    Dialog& dialog = *built;
    dialog.procedure = procedure;
    CreateWindows(dialog);
    // Must follow CreateWindows, which supplies the key. The reference taken above outlives the
    // move.
    Dialogs().emplace(dialog.window, std::move(built));
    // Declared after the insertion because its destructor looks the window up in the map.
    const DialogLifetime lifetime{dialog.window};

    const HWND firstControl = dialog.controls.empty() ? nullptr : dialog.controls.front().window;
    Send(dialog, WM_INITDIALOG, WPARAM(firstControl), initParam);
    // Painting comes before the driver runs, so that the driver can already inspect the fills. A
    // procedure that ends the dialog in WM_INITDIALOG skips both.
    if (!dialog.ended) Send(dialog, WM_PAINT, 0, 0);
    // A copy: the driver may install another one for the dialogs it opens.
    const standin::DialogDriver driver = Driver();
    if (!dialog.ended && driver) driver(dialog.window);
    // A driver that returns without ending the dialog gives 0.
    LastResult = dialog.ended ? dialog.result : 0;
    return LastResult;
}

// Only records the outcome; control returns to the caller, and a second call replaces the result.
BOOL EndDialog(HWND window, INT_PTR result) {
    Dialog* dialog = FindDialog(window);
    if (!dialog) return FALSE;
    dialog->ended = true;
    dialog->result = result;
    return TRUE;
}

HWND GetDlgItem(HWND window, int id) {
    const Control* control = FindControl(FindDialog(window), id);
    return control ? control->window : nullptr;
}

BOOL SetDlgItemInt(HWND window, int id, UINT value, BOOL isSigned) {
    Control* control = FindControl(FindDialog(window), id);
    if (!control) return FALSE;
    // The same bits print differently: 0xFFFFFFFF is "-1" when signed and "4294967295" when not.
    const std::string digits = isSigned ? std::to_string(int32_t(value)) : std::to_string(value);
    control->text.assign(digits.begin(), digits.end());
    return TRUE;
}

// Takes the scroll bar's own handle, not the dialog's. Both structure sizes are accepted, with and
// without the trailing nTrackPos.
int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL) {
    Control* control = ControlOfWindow(window);
    if (!control || control->classAtom != standin::kClassScrollBar || bar != SB_CTL || !info ||
        (info->cbSize != sizeof *info && info->cbSize != offsetof(SCROLLINFO, nTrackPos)))
        return 0;
    // The range is applied before the position, and the clamp comes last. With 0..100 a position
    // of 150 becomes 100, and a later range of 0..50 alone pulls it down to 50. The width is
    // computed in 64 bits since the difference of two ints can overflow.
    if (info->fMask & SIF_RANGE) {
        // A range that runs backwards or wider than INT_MAX becomes empty.
        const bool valid =
            info->nMin <= info->nMax && int64_t(info->nMax) - info->nMin <= INT32_MAX;
        control->scrollMinimum = valid ? info->nMin : 0;
        control->scrollMaximum = valid ? info->nMax : 0;
    }
    if (info->fMask & SIF_POS) control->scrollPosition = info->nPos;
    // The page size is never set, so the position may reach the maximum.
    control->scrollPosition =
        std::clamp(control->scrollPosition, control->scrollMinimum, control->scrollMaximum);
    return control->scrollPosition;
}

// Returns TRUE for any control that exists, though SetCheck ignores those that are not buttons.
BOOL CheckDlgButton(HWND window, int id, UINT check) {
    Control* control = FindControl(FindDialog(window), id);
    if (!control) return FALSE;
    SetCheck(*control, check);
    return TRUE;
}

// Works on a range of IDs and ignores group styles, unlike a click. If checkId lies outside the
// range, all buttons in it are cleared.
BOOL CheckRadioButton(HWND window, int firstId, int lastId, int checkId) {
    Dialog* dialog = FindDialog(window);
    if (!dialog) return FALSE;
    for (Control& control : dialog->controls)
        if (control.id >= firstId && control.id <= lastId)
            SetCheck(control, control.id == checkId ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND window, int id) {
    const Control* control = FindControl(FindDialog(window), id);
    return control ? control->checkState : BST_UNCHECKED;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    const std::optional<RECT> client = standin::ClientRectOf(window);
    if (!client || !rect) return FALSE;
    *rect = *client;
    return TRUE;
}

}  // extern "C"
