// FilterOption of every plug-in with options through the stand-in: a
// settings record of any length (or none), then the user's actions on the
// dialog and its colour pickers. After each dialog nothing drawn is left
// held, and the settings file is as it was or exactly one whole record.
//
// Input: plug-in, record length (255: no file), the record, then actions of
// four bytes each: what (its top bit: add the picker's colour to the custom
// colours), control, code, position or colour.
#include <deque>
#include <optional>
#include <vector>

#include "frame/host_contract.h"
#include "host/records/record_layouts.h"
#include "platform/standin/standin.h"
#include "tests/fuzz/fuzz_input.h"

namespace fs = std::filesystem;

namespace {

std::vector<int> WithOptions;                // the plug-ins' numbers
std::vector<decltype(&FilterOption)> Options;  // by number, from 1
fs::path Folder;
std::string SettingsDir;

enum ActionKind : uint8_t { kClick, kScroll, kEnter, kEscape, kClose, kPickerOk, kPickerCancel, kKinds };

struct Action {
    uint8_t kind, control, code, value;
};

// OK, Cancel, then the IDs from 1001 on that the templates use.
int ControlId(uint8_t control) { return control < 2 ? control + 1 : 999 + control; }

struct PickerAnswer {
    std::optional<COLORREF> color;  // nothing: Cancel
    bool addCustom;
};
std::deque<PickerAnswer> PickerAnswers;

void Perform(HWND dialog, const Action& action) {
    const int id = ControlId(action.control);
    switch ((action.kind & 0x7F) % kKinds) {
        case kClick: standin::Click(dialog, id); break;
        case kScroll: {
            const int code = action.code % 9;
            int position = action.value;
            // A thumb moves only within the range the dialog gave its bar.
            if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
                int minimum = 0, maximum = 0;
                standin::ScrollRange(dialog, id, &minimum, &maximum);
                position = maximum >= minimum ? minimum + position % (maximum - minimum + 1) : minimum;
            }
            standin::Scroll(dialog, id, code, position);
            break;
        }
        case kEnter: standin::PressEnter(dialog); break;
        case kEscape: standin::PressEscape(dialog); break;
        case kClose: standin::CloseBox(dialog); break;
        case kPickerOk:
            PickerAnswers.push_back({COLORREF(action.control | action.code << 8 | action.value << 16),
                                     (action.kind & 0x80) != 0});
            break;
        case kPickerCancel: PickerAnswers.push_back({std::nullopt, false}); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Options.resize(size_t(PluginCount()) + 1);
    for (int number = 1; number <= PluginCount(); ++number) {
        if (!HasOptions(number)) continue;
        WithOptions.push_back(number);
        HMODULE module = LoadLibraryA(PluginPath(number).c_str());
        Require(module != nullptr, "a plug-in did not load");
        Options[number] = reinterpret_cast<decltype(&FilterOption)>(GetProcAddress(module, "FilterOption"));
        Require(Options[number] != nullptr, "a plug-in has no FilterOption");
    }
    Folder = FuzzFolder("fuzz_dialog");
    SettingsDir = Folder.string() + "/";
    standin::SetColorPickerDriver([](const CHOOSECOLORA& choose) -> std::optional<COLORREF> {
        if (PickerAnswers.empty()) return std::nullopt;
        const PickerAnswer answer = PickerAnswers.front();
        PickerAnswers.pop_front();
        if (answer.color && answer.addCustom) standin::PickerAddCustomColor(choose, *answer.color);
        return answer.color;
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input{data, size};
    const int number = WithOptions[input.Byte() % WithOptions.size()];
    const uint8_t length = input.Byte();
    const std::vector<uint8_t> record = input.Bytes(length == 255 ? 0 : length);
    std::vector<Action> actions;
    while (!input.Empty()) actions.push_back({input.Byte(), input.Byte(), input.Byte(), input.Byte()});

    const RecordLayout* layout = RecordLayoutFor(SettingsFileName(number));
    Require(layout != nullptr, "no layout for a plug-in with options");
    const fs::path file = Folder / SettingsFileName(number);
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder)) fs::remove_all(entry.path());
    // Every field is loaded from the file or the defaults, so an earlier
    // input's edits cannot reach this one; a short file's tail starts zero.
    const std::vector<uint8_t> zero(size_t(layout->size), 0);
    PutFile(file, &zero);
    Require(Options[number](nullptr, SettingsDir.c_str()) == 1, "FilterOption did not return 1");
    PutFile(file, length == 255 ? nullptr : &record);
    const bool hadFile = length != 255;

    PickerAnswers.clear();
    int dialogs = 0;
    standin::SetDialogDriver([&](HWND dialog) {
        ++dialogs;
        for (const Action& action : actions) {
            if (standin::DialogEnded(dialog)) break;
            Perform(dialog, action);
        }
    });
    const int32_t result = Options[number](nullptr, SettingsDir.c_str());
    standin::SetDialogDriver(nullptr);

    Require(result == 1, "FilterOption did not return 1");
    Require(dialogs == 1, "not exactly one dialog");
    Require(standin::LiveDeviceContexts() == 0, "a device context was not released");
    Require(standin::LiveBrushes() == 0, "a brush was not deleted");
    Require(standin::LiveGlobalBlocks() == 0, "global memory left allocated");
    std::error_code error;
    if (fs::exists(file, error)) {
        const std::vector<uint8_t> after = FileBytes(file);
        Require((hadFile && after == record) || after.size() == size_t(layout->size),
                "the settings file is neither as it was nor one whole record");
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder))
        Require(entry.path() == file, "a save left another file behind");
    return 0;
}
