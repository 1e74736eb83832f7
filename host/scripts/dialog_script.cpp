/*
 * Turns the text of a dialog script into a list of actions and plays them on an open dialog.
 * ParseScript checks the whole text before it returns, so a malformed line yields an exception and
 * no partial list. A ScriptPlayer then performs one action per Step call through DialogControls,
 * after checking that the named control exists and suits the action. Picker lines only queue an
 * answer, which TakePickerAnswer hands out later, so they must come before the action that opens
 * the picker. The first failure is kept, presses Cancel and turns later steps into no-ops;
 * DialogEnded is to be called last, to catch a script that was not played out.
 */
#include "host/scripts/dialog_script.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string_view>
#include <utility>

#include "host/file_names.h"
#include "host/host_error.h"
#include "host/host_message.h"

namespace {

struct ScrollCodeName {
    const char* name;
    int code;
};

const ScrollCodeName kScrollCodes[] = {
    {"lineleft", SB_LINELEFT},         {"lineright", SB_LINERIGHT}, {"pageleft", SB_PAGELEFT},
    {"pageright", SB_PAGERIGHT},       {"thumbposition", SB_THUMBPOSITION},
    {"thumbtrack", SB_THUMBTRACK},     {"endscroll", SB_ENDSCROLL}, {"left", SB_LEFT},
    {"right", SB_RIGHT},
};

// Carries the reason alone, because the parsing helpers don't know where they are in the script;
// ParseScript catches it and puts the script name and line number in front.
struct ParseError {
    std::string message;
};

// A whole number within 0..maximum written in `base`, the whole word.
int WholeNumber(const std::string& word, int base, long maximum, const char* what) {
    // from_chars leaves this untouched when it finds no number. It also accepts a minus sign,
    // hence the test for negative values, and stops at the first foreign character, so "12x" is
    // caught by stop differing from end.
    long value = -1;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, value, base);
    if (word.empty() || error != std::errc() || stop != end || value < 0 || value > maximum)
        throw ParseError{std::string(what) + " expected, not \"" + word + "\""};
    // The narrowing loses nothing as long as callers keep the maximum within an int; the largest
    // one used here is 0x00FFFFFF.
    return int(value);
}

int ControlId(const std::string& word) { return WholeNumber(word, 10, 0xFFFF, "a control ID"); }

int ScrollCode(const std::string& word) {
    for (const ScrollCodeName& entry : kScrollCodes)
        if (word == entry.name) return entry.code;
    throw ParseError{"unknown scroll code \"" + word + "\""};
}

COLORREF Colour(const std::string& word) {
    // At least three characters means that one digit or more follows the prefix. The prefix is cut
    // off below because from_chars does not accept it, even in base 16.
    if (word.size() < 3 || word[0] != '0' || (word[1] != 'x' && word[1] != 'X'))
        throw ParseError{"a colour 0x00BBGGRR expected, not \"" + word + "\""};
    return COLORREF(WholeNumber(word.substr(2), 16, 0x00FFFFFF, "a colour 0x00BBGGRR"));
}

// The words of one action line, the first naming the action.
ScriptAction ParseAction(const std::vector<std::string>& words) {
    // Needs at least one word; ParseScript skips blank lines before calling.
    const std::string& verb = words[0];
    const size_t count = words.size();
    // The limits count the verb too: 3 to 4 for scroll means the verb, ID, CODE and an optional
    // POS. It must run before words beyond the first are indexed.
    const auto takes = [&](size_t least, size_t most, const char* form) {
        if (count < least || count > most) throw ParseError{std::string("usage: ") + form};
    };
    // Zeroed, so fields that an action doesn't use have a defined value; the line number is filled
    // in by ParseScript.
    ScriptAction action{};
    const auto withId = [&](ActionKind kind, const char* form) {
        takes(2, 2, form);
        action.kind = kind;
        action.id = ControlId(words[1]);
        return action;
    };
    if (verb == "click") return withId(ActionKind::Click, "click ID");
    if (verb == "show") return withId(ActionKind::Show, "show ID");
    if (verb == "state") return withId(ActionKind::State, "state ID");
    if (verb == "pos") return withId(ActionKind::Pos, "pos ID");
    if (verb == "swatch") return withId(ActionKind::Swatch, "swatch ID");
    if (verb == "scroll") {
        takes(3, 4, "scroll ID CODE [POS]");
        action.kind = ActionKind::Scroll;
        action.id = ControlId(words[1]);
        action.code = ScrollCode(words[2]);
        // An omitted position becomes 0, which Step still checks for the two thumb codes: on a bar
        // with range 1..100, "scroll 5 thumbposition" fails as position 0.
        action.position = count == 4 ? WholeNumber(words[3], 10, 0xFFFF, "a thumb position") : 0;
        return action;
    }
    if (verb == "screenshot") {
        takes(2, 2, "screenshot FILE");
        action.kind = ActionKind::Screenshot;
        action.file = words[1];
        // A dialog's picture is kept losslessly.
        std::optional<ImageFormat> format;
        // A HostError here leaves the format empty, and an empty optional differs from each of the
        // three formats below, so such a name gets the same message as an unsuitable format.
        try {
            format = ImageFormatOf(PathOf(action.file));
        } catch (const HostError&) {
        }
        if (format != ImageFormat::Png && format != ImageFormat::Bmp && format != ImageFormat::Ppm)
            throw ParseError{action.file + ": a screenshot is a PNG, BMP or PPM file (use .png, .bmp or .ppm)"};
        return action;
    }
    if (verb == "key") {
        takes(2, 2, "key enter|escape");
        if (words[1] == "enter") action.kind = ActionKind::KeyEnter;
        else if (words[1] == "escape") action.kind = ActionKind::KeyEscape;
        else throw ParseError{"unknown key \"" + words[1] + "\""};
        return action;
    }
    if (verb == "close") {
        takes(1, 1, "close");
        action.kind = ActionKind::Close;
        return action;
    }
    if (verb == "picker") {
        // This wide check only makes words[1] readable; each branch then applies its own, narrower
        // count.
        takes(2, 4, "picker ok COLORREF [add] | picker cancel");
        action.kind = ActionKind::Picker;
        if (words[1] == "cancel") {
            takes(2, 2, "picker cancel");
            action.picker = {false, 0, false};
        } else if (words[1] == "ok") {
            takes(3, 4, "picker ok COLORREF [add]");
            if (count == 4 && words[3] != "add") throw ParseError{"\"add\" expected, not \"" + words[3] + "\""};
            action.picker = {true, Colour(words[2]), count == 4};
        } else {
            throw ParseError{"picker ok or picker cancel expected, not picker \"" + words[1] + "\""};
        }
        return action;
    }
    throw ParseError{"unknown action \"" + verb + "\""};
}

// What an action needs that a control of `kind` is not, or null when it
// can take the action.
const char* WrongKind(ActionKind action, ControlKind kind) {
    // The three kinds that click accepts; group boxes and owner-drawn buttons arrive as Other and
    // are refused.
    const bool button = kind == ControlKind::PushButton || kind == ControlKind::CheckBox ||
                        kind == ControlKind::RadioButton;
    switch (action) {
        case ActionKind::Click: return button ? nullptr : "a button";
        case ActionKind::Scroll:
        case ActionKind::Pos: return kind == ControlKind::ScrollBar ? nullptr : "a scroll bar";
        case ActionKind::State:
            return kind == ControlKind::CheckBox || kind == ControlKind::RadioButton
                       ? nullptr
                       : "a check box or radio button";
        // Show and Swatch work on any control that exists, and the actions that name no control
        // are not passed here by Step.
        default: return nullptr;
    }
}

}  // namespace

ControlKind ButtonKind(uint32_t style) {
    // The higher bits hold unrelated window styles: 0x50010009 masks to 9, a radio button.
    switch (style & 0xF) {
        case 0x0:  // BS_PUSHBUTTON
        case 0x1: return ControlKind::PushButton;  // BS_DEFPUSHBUTTON
        case 0x2:  // BS_CHECKBOX
        case 0x3:  // BS_AUTOCHECKBOX
        case 0x5:  // BS_3STATE
        case 0x6: return ControlKind::CheckBox;  // BS_AUTO3STATE
        case 0x4:  // BS_RADIOBUTTON
        case 0x9: return ControlKind::RadioButton;  // BS_AUTORADIOBUTTON
        default: return ControlKind::Other;  // group boxes, owner-drawn buttons
    }
}

std::vector<ScriptAction> ParseScript(const std::string& text, const std::string& name) {
    std::vector<ScriptAction> actions;
    // An editor's UTF-8 byte order mark is no part of the first line.
    const std::string_view bom = "\xEF\xBB\xBF";
    std::istringstream lines(text.starts_with(bom) ? text.substr(bom.size()) : text);
    std::string line;
    // Blank and comment lines are counted as well, since continue still runs the increment, so the
    // numbers match what an editor shows.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream split(line);
        std::vector<std::string> words;
        // Splitting at white space also drops the carriage return of a CRLF line ending. There is
        // no quoting, so a file name with a space becomes two words and fails the count check.
        for (std::string word; split >> word;) words.push_back(word);
        // Only a # that starts the first word makes a comment; after an action it counts as one
        // more word.
        if (words.empty() || words[0][0] == '#') continue;
        try {
            ScriptAction action = ParseAction(words);
            action.line = number;
            actions.push_back(action);
        } catch (const ParseError& error) {
            throw HostError(name + ":" + std::to_string(number) + ": " + ControlBytesShown(error.message));
        }
    }
    return actions;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptAction> actions, std::string name)
    : actions_(std::move(actions)), name_(std::move(name)) {}

// The reason is stored before Cancel is pressed, so a Step or DialogEnded call made while the
// click is being handled returns at once and can't replace it.
void ScriptPlayer::Fail(DialogControls& dialog, const std::string& message) {
    failure_ = message + "; pressed Cancel";
    dialog.Click(IDCANCEL);
}

void ScriptPlayer::Step(DialogControls& dialog) {
    opened_ = true;
    if (failure_) return;
    // Reached when the dialog asks for another action after the last one was played; Cancel keeps
    // it from staying open without input.
    if (next_ == actions_.size()) {
        Fail(dialog, name_ + ": the script ended with the dialog still open");
        return;
    }
    // The index moves on before the action runs, so LastPlayed already reports this action while
    // it is being performed, and one that ends the dialog is not counted as unplayed. The
    // reference stays valid because actions_ is not changed after construction.
    const ScriptAction& action = actions_[next_++];
    const std::string where = name_ + ":" + std::to_string(action.line) + ": ";
    // For these five kinds the id is just the zero from parsing, so looking it up would fail or
    // find an unrelated control.
    const bool namesControl = action.kind != ActionKind::KeyEnter &&
                              action.kind != ActionKind::KeyEscape &&
                              action.kind != ActionKind::Close && action.kind != ActionKind::Picker &&
                              action.kind != ActionKind::Screenshot;
    if (namesControl) {
        const ControlKind kind = dialog.KindOf(action.id);
        const std::string control = "control " + std::to_string(action.id);
        if (kind == ControlKind::Missing) {
            Fail(dialog, where + "the dialog has no " + control);
            return;
        }
        if (const char* wanted = WrongKind(action.kind, kind)) {
            Fail(dialog, where + control + " is not " + wanted);
            return;
        }
    }
    if (action.kind == ActionKind::Scroll &&
        (action.code == SB_THUMBPOSITION || action.code == SB_THUMBTRACK)) {
        // A person drags the thumb only within the bar.
        int minimum = 0, maximum = 0;
        // Asked at play time, because the range belongs to the open dialog and is unknown when the
        // script is parsed. Both ends are allowed.
        dialog.ScrollRange(action.id, &minimum, &maximum);
        if (action.position < minimum || action.position > maximum) {
            Fail(dialog, where + "thumb position " + std::to_string(action.position) +
                             " is outside the bar's range " + std::to_string(minimum) + ".." +
                             std::to_string(maximum));
            return;
        }
    }
    switch (action.kind) {
        case ActionKind::Click: dialog.Click(action.id); break;
        case ActionKind::Scroll: dialog.Scroll(action.id, action.code, action.position); break;
        case ActionKind::KeyEnter: dialog.PressEnter(); break;
        case ActionKind::KeyEscape: dialog.PressEscape(); break;
        case ActionKind::Close: dialog.CloseBox(); break;
        // Nothing happens on the dialog in this step; the answer waits for a picker that a later
        // action opens.
        case ActionKind::Picker: pickers_.push_back(action.picker); break;
        case ActionKind::Show:
            std::printf("show %d %s\n", action.id, dialog.Text(action.id).c_str());
            break;
        case ActionKind::State:
            std::printf("state %d %s\n", action.id, dialog.IsChecked(action.id) ? "checked" : "unchecked");
            break;
        case ActionKind::Pos:
            std::printf("pos %d %d\n", action.id, dialog.ScrollPosition(action.id));
            break;
        case ActionKind::Swatch: {
            const std::optional<COLORREF> color = dialog.SwatchColor(action.id);
            if (!color) {
                Fail(dialog, where + "nothing was filled inside control " + std::to_string(action.id));
                return;
            }
            std::printf("swatch %d 0x%08X\n", action.id, unsigned(*color));
            break;
        }
        case ActionKind::Screenshot: {
            const std::optional<Image> picture = dialog.Picture();
            if (!picture) {
                Fail(dialog, where + "no screenshot: this host's dialogs are not drawn");
                return;
            }
            // A failed write becomes a script failure, so the dialog is cancelled and the
            // exception does not leave Step through the back-end that called it.
            try {
                WriteImage(*picture, PathOf(action.file));
            } catch (const HostError& error) {
                Fail(dialog, where + ControlBytesShown(error.what()));
                return;
            }
            break;
        }
    }
    // Redirected output is normally buffered in blocks; flushing makes each result appear as soon
    // as its action is done.
    std::fflush(stdout);
}

// Answers are used in script order, one per picker. An empty queue cancels the picker and prints a
// message but sets no failure, so the script plays on.
PickerAnswer ScriptPlayer::TakePickerAnswer() {
    if (pickers_.empty()) {
        PrintHostMessage(name_ + ": a colour picker opened with no picker line waiting; cancelled it");
        return {false, 0, false};
    }
    const PickerAnswer answer = pickers_.front();
    pickers_.pop_front();
    return answer;
}

// An earlier failure wins, as it explains why actions were left over. With five actions and next_
// at 3, the line of the fourth is reported; with next_ at 5 the script played out and no failure
// is set.
void ScriptPlayer::DialogEnded() {
    if (failure_) return;
    if (!opened_) failure_ = name_ + ": the dialog did not open";
    else if (next_ < actions_.size())
        failure_ = name_ + ":" + std::to_string(actions_[next_].line) + ": the dialog had already ended";
}
