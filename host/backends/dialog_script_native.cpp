// Scripts on the stand-in's dialogs: its dialog driver runs the whole script
// at once, each action handled before the call that made it returns.
#include "host/backends/backend.h"
#include "host/backends/backend_native.h"
#include "platform/standin/standin.h"

namespace backend {

// With no person to work a dialog, ShowOptions below needs a player: its drivers call through the
// pointer without a null test.
const bool kDialogsForPeople = false;

namespace {

// Lends the script player one open dialog. It holds only the handle, so it must not outlive the
// driver call that makes it.
struct StandinDialog final : DialogControls {
    HWND dialog;

    explicit StandinDialog(HWND window) : dialog(window) {}

    ControlKind KindOf(int id) override {
        // The predefined class atoms of dialog templates. Check boxes and radio buttons share the
        // button atom, so the style has to tell them apart.
        constexpr uint16_t kButton = 0x80, kScrollBar = 0x84;
        const std::optional<standin::ControlClass> found = standin::ClassOfControl(dialog, id);
        if (!found) return ControlKind::Missing;
        if (found->atom == kButton) return ButtonKind(found->style);
        return found->atom == kScrollBar ? ControlKind::ScrollBar : ControlKind::Other;
    }
    void Click(int id) override { standin::Click(dialog, id); }
    void Scroll(int id, int code, int position) override {
        standin::Scroll(dialog, id, code, position);
    }
    void PressEnter() override { standin::PressEnter(dialog); }
    void PressEscape() override { standin::PressEscape(dialog); }
    void CloseBox() override { standin::CloseBox(dialog); }
    std::string Text(int id) override { return Utf16ToUtf8(standin::ControlText(dialog, id)); }
    bool IsChecked(int id) override { return standin::IsChecked(dialog, id); }
    int ScrollPosition(int id) override { return standin::ScrollPosition(dialog, id); }
    void ScrollRange(int id, int* minimum, int* maximum) override {
        standin::ScrollRange(dialog, id, minimum, maximum);
    }
    std::optional<COLORREF> SwatchColor(int id) override { return standin::SwatchColor(dialog, id); }
    // The stand-in keeps controls, not pixels.
    std::optional<Image> Picture() override { return std::nullopt; }
};

// Whether the script's close box ended the dialog; OK and the rest the
// dialog's result tells apart.
bool ClosedByBox = false;

}  // namespace

int32_t ShowOptions(const PluginModule&, FilterOptionProc filterOption,
                    const std::string& pluginFolder, ScriptPlayer* player) {
    // Cleared first, because the driver sets it only if a dialog opens; a former run's close box
    // would otherwise still count.
    ClosedByBox = false;
    // Both drivers must be in place before filterOption, which returns only after its dialog is
    // over. They hold the bare `player` pointer and are removed afterwards, so that no later
    // dialog reaches it.
    standin::SetDialogDriver([player](HWND dialog) {
        StandinDialog controls(dialog);
        while (!standin::DialogEnded(dialog) && !player->Failure()) player->Step(controls);
        // Read after the loop, when the last action played is the one that ended the dialog or
        // failed.
        ClosedByBox = player->LastPlayed() == ActionKind::Close;
    });
    standin::SetColorPickerDriver([player](const CHOOSECOLORA& choose) -> std::optional<COLORREF> {
        const PickerAnswer answer = player->TakePickerAnswer();
        // An empty answer stands for a cancelled picker.
        if (!answer.ok) return std::nullopt;
        if (answer.addCustom) standin::PickerAddCustomColor(choose, answer.color);
        return answer.color;
    });
    const int32_t result = filterOption(nullptr, pluginFolder.c_str());
    standin::SetDialogDriver(nullptr);
    standin::SetColorPickerDriver(nullptr);
    return result;
}

// The result is judged before the flag: 1 is Ok even if the script's last action was Close, while
// 2 gives CloseBox or Cancel depending on ClosedByBox.
DialogEnding LastDialogEnding() {
    const INT_PTR result = standin::LastDialogResult();
    if (result == -1) return DialogEnding::NotShown;
    if (result == 1) return DialogEnding::Ok;
    return ClosedByBox ? DialogEnding::CloseBox : DialogEnding::Cancel;
}

}  // namespace backend
