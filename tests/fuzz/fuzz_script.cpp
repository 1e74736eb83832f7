// The dialog-script parser on any text, and what it accepts played on a
// small stand-in of a dialog: every action is performed, refused with its
// line, or left when the dialog has ended, and Cancel ends a failed script.
#include <cstdio>
#include <map>
#include <string>

#include "host/scripts/dialog_script.h"
#include "host/host_error.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

// OK, Cancel, a bar, its readout, a check box, two radio buttons, a colour
// button and a swatch.
const std::map<int, ControlKind> kControls = {
    {IDOK, ControlKind::PushButton},   {IDCANCEL, ControlKind::PushButton},
    {1001, ControlKind::ScrollBar},    {1004, ControlKind::Other},
    {1005, ControlKind::CheckBox},     {1006, ControlKind::RadioButton},
    {1007, ControlKind::RadioButton},  {1013, ControlKind::PushButton},
    {1021, ControlKind::Other},
};

struct FakeDialog final : DialogControls {
    bool ended = false;
    bool cancelled = false;
    int position = 0;
    int actions = 0;

    ControlKind KindOf(int id) override {
        const auto found = kControls.find(id);
        return found == kControls.end() ? ControlKind::Missing : found->second;
    }
    void Act() {
        Require(!ended, "an action after the dialog ended");
        ++actions;
    }
    void Click(int id) override {
        Act();
        Require(KindOf(id) != ControlKind::Missing && KindOf(id) != ControlKind::Other &&
                    KindOf(id) != ControlKind::ScrollBar,
                "a click on what is no button");
        if (id == IDOK || id == IDCANCEL) ended = true;
        cancelled = id == IDCANCEL;
    }
    void Scroll(int id, int code, int pos) override {
        Act();
        Require(KindOf(id) == ControlKind::ScrollBar, "a scroll of what is no scroll bar");
        if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
            Require(pos >= 0 && pos <= 8, "a thumb outside the bar");
            position = pos;
        }
    }
    void PressEnter() override { Act(), ended = true; }
    void PressEscape() override { Act(), ended = true, cancelled = true; }
    void CloseBox() override { Act(), ended = true, cancelled = true; }
    std::string Text(int) override { return "4"; }
    bool IsChecked(int id) override {
        Require(KindOf(id) == ControlKind::CheckBox || KindOf(id) == ControlKind::RadioButton,
                "the state of what cannot be checked");
        return false;
    }
    int ScrollPosition(int id) override {
        Require(KindOf(id) == ControlKind::ScrollBar, "the position of what is no scroll bar");
        return position;
    }
    void ScrollRange(int id, int* minimum, int* maximum) override {
        Require(KindOf(id) == ControlKind::ScrollBar, "the range of what is no scroll bar");
        *minimum = 0;
        *maximum = 8;
    }
    // No pixels, so a screenshot is refused and writes no file.
    std::optional<Image> Picture() override { return std::nullopt; }
    std::optional<COLORREF> SwatchColor(int id) override {
        if (id == 1021) return 0x000080FF;
        return std::nullopt;
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The player prints what `show`, `state` and `pos` read.
    Require(std::freopen("/dev/null", "w", stdout) != nullptr, "no /dev/null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptAction> actions;
    try {
        actions = ParseScript(text, "fuzz.script");
    } catch (const HostError& error) {
        Require(std::string(error.what()).rfind("fuzz.script:", 0) == 0, "an error without its line");
        return 0;
    }
    int lines = 1;
    for (char c : text) lines += c == '\n';
    int previous = 0;
    for (const ScriptAction& action : actions) {
        Require(action.line > previous && action.line <= lines, "an action on no line of its own");
        previous = action.line;
        Require(action.id >= 0 && action.id <= 0xFFFF, "a control ID out of range");
    }

    ScriptPlayer player(actions, "fuzz.script");
    FakeDialog dialog;
    for (size_t step = 0; !dialog.ended && step <= actions.size(); ++step) player.Step(dialog);
    // Every step either acted, ended the script with Cancel, or read.
    Require(dialog.ended, "the player left the dialog open");
    if (player.Failure()) Require(dialog.cancelled, "a failed script did not cancel");
    player.DialogEnded();
    if (player.Failure())
        Require(player.Failure()->rfind("fuzz.script", 0) == 0, "a failure that names no script");
    return 0;
}
