// Dialog scripts: the actions that `options --script` plays on an open option
// dialog, and the player that both back-ends drive.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "host/images/image_file.h"
#include "platform/win32.h"

enum class ActionKind {
    Click,
    Scroll,
    KeyEnter,
    KeyEscape,
    Close,
    Show,
    State,
    Pos,
    Picker,
    Swatch,
    Screenshot,
};

struct PickerAnswer {
    bool ok;
    COLORREF color;
    // Press the picker's "add to custom colours" before OK.
    bool addCustom;
};

struct ScriptAction {
    int line;
    ActionKind kind;
    int id;
    // Scroll: the SB_ code and the thumb position.
    int code;
    int position;
    PickerAnswer picker;
    // Screenshot: the image file to write.
    std::string file;
};

// The whole script, or a HostError naming `name` and the line of the first
// malformed action.
std::vector<ScriptAction> ParseScript(const std::string& text, const std::string& name);

// What a control is, as far as the script's actions go.
enum class ControlKind {
    Missing,
    PushButton,
    CheckBox,
    RadioButton,
    ScrollBar,
    Other,  // statics, group boxes and the rest: nothing to click or scroll
};

// The kind of a button control from its BS_ type (its style's low 4 bits).
ControlKind ButtonKind(uint32_t style);

// What a back-end can do to the open dialog; `id` names a control whose
// kind KindOf has just confirmed for the action, or Cancel when the script
// fails.
struct DialogControls {
    virtual ControlKind KindOf(int id) = 0;
    virtual void Click(int id) = 0;
    virtual void Scroll(int id, int code, int position) = 0;
    virtual void PressEnter() = 0;
    virtual void PressEscape() = 0;
    virtual void CloseBox() = 0;
    // As UTF-8.
    virtual std::string Text(int id) = 0;
    virtual bool IsChecked(int id) = 0;
    virtual int ScrollPosition(int id) = 0;
    // The range the dialog gave the scroll bar.
    virtual void ScrollRange(int id, int* minimum, int* maximum) = 0;
    // The colour last filled inside the control's black frame, if any.
    virtual std::optional<COLORREF> SwatchColor(int id) = 0;
    // The dialog as it stands on the screen, frame and caption included;
    // nothing where no dialog is drawn.
    virtual std::optional<Image> Picture() = 0;

protected:
    ~DialogControls() = default;
};

// Plays a script one action at a time and answers the colour pickers that
// its clicks open. Printed lines go to standard output.
class ScriptPlayer {
public:
    ScriptPlayer(std::vector<ScriptAction> actions, std::string name);

    // Performs the next action on the open dialog. When there is none left,
    // or the action cannot be performed, presses Cancel and keeps the failure;
    // from then on it does nothing.
    void Step(DialogControls& dialog);

    // The answer queued for a picker that has just opened; with none queued,
    // cancel, and say so on stderr.
    PickerAnswer TakePickerAnswer();

    // Once FilterOption has returned: a dialog that never opened, or actions
    // left unplayed, are a failure.
    void DialogEnded();

    // Why the script did not play to the dialog's end, if it did not.
    const std::optional<std::string>& Failure() const { return failure_; }

    // The kind of the action played last, if any.
    std::optional<ActionKind> LastPlayed() const {
        if (next_ == 0) return std::nullopt;
        return actions_[next_ - 1].kind;
    }

private:
    void Fail(DialogControls& dialog, const std::string& message);

    std::vector<ScriptAction> actions_;
    std::string name_;
    size_t next_ = 0;
    bool opened_ = false;
    std::deque<PickerAnswer> pickers_;
    std::optional<std::string> failure_;
};
