// What every option dialog does alike: each scroll binding stepped through
// one table of codes, on values the dialog can reach and on values only a
// damaged file holds; dragging over every position; the opening on the
// defaults; and the five ways a dialog ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "tests/dialogs/dialog_plugins.h"
#include "tests/dialogs/plugin_dialog.h"

namespace {

const RecordField& FieldOf(const RecordLayout& layout, const char* name) {
    for (int32_t i = 0; i < layout.fieldCount; ++i)
        if (std::strcmp(layout.fields[i].name, name) == 0) return layout.fields[i];
    ADD_FAILURE() << "no field " << name << " in " << layout.settingsFileName;
    return layout.fields[0];
}

// A record on the defaults, its reserved bytes set apart from zero so that
// a save shows they were kept.
Bytes DefaultRecord(const RecordLayout& layout) {
    Bytes bytes(size_t(layout.size), 0);
    for (int32_t i = 0; i < layout.fieldCount; ++i) {
        const RecordField& field = layout.fields[i];
        for (int32_t element = 0; element < field.count; ++element)
            for (int32_t b = 0; b < field.bytes; ++b) {
                const size_t at = size_t(field.offset + element * field.bytes + b);
                bytes[at] = field.hasDefault ? uint8_t(field.defaultValue >> (8 * b))
                                             : uint8_t(0xA5 + b);
            }
    }
    return bytes;
}

void SetWord(Bytes& record, const RecordField& field, int64_t value) {
    const Bytes word = Words({value});
    std::copy(word.begin(), word.end(), record.begin() + field.offset);
}

// What the dialog shows for a value: the readout as its unsigned number,
// the bar held within the field's range.
std::u16string ReadoutText(const RecordField& field, int32_t value) {
    const uint32_t v = uint32_t(value);
    switch (field.shown.form) {
        case kReadoutTwiceMinusOne: return Decimal(v * 2u - 1u);
        case kReadoutPlusTwo: return Decimal(v + 2u);
        case kReadoutValue: break;
    }
    return Decimal(v);
}
int BarPosition(const RecordField& field, int32_t value) {
    return std::clamp(value, field.minimum, field.maximum);
}

void ExpectShows(HWND dialog, const ScrollUnderTest& scroll, const RecordField& field,
                 int32_t value) {
    EXPECT_EQ(standin::ControlText(dialog, scroll.readout), ReadoutText(field, value))
        << scroll.field;
    EXPECT_EQ(standin::ScrollPosition(dialog, scroll.bar), BarPosition(field, value))
        << scroll.field;
}

// A value named by where it stands for the binding: from an end, the middle,
// zero or a 32-bit extreme, plus a count and whole pages.
enum Anchor { kMinimum, kMaximum, kMiddle, kZero, kLowest32, kHighest32 };

struct Value {
    Anchor anchor;
    int32_t plus = 0;
    int32_t pagesDown = 0;  // times pageDown added
    int32_t pagesUp = 0;    // times pageUp added
};

int32_t ValueFor(const Value& v, const ScrollUnderTest& scroll, const RecordField& field) {
    const int64_t anchors[] = {field.minimum, field.maximum,
                               (int64_t(field.minimum) + field.maximum) / 2, 0, INT32_MIN, INT32_MAX};
    const int64_t value = anchors[v.anchor] + v.plus + int64_t(v.pagesDown) * scroll.pageDown +
                          int64_t(v.pagesUp) * scroll.pageUp;
    EXPECT_TRUE(value >= INT32_MIN && value <= INT32_MAX);
    return int32_t(value);
}

struct StepCase {
    Value start;
    int code;
    Value thumb;
    Value expected;
};

// Lines step by 1, pages by the binding's steps, both held at the ends; a
// thumb's position is taken as it comes; the other codes change nothing.
const StepCase kSteps[] = {
    {{kMinimum}, SB_LINELEFT, {kZero}, {kMinimum}},
    {{kMinimum, 1}, SB_LINELEFT, {kZero}, {kMinimum}},
    {{kMiddle}, SB_LINELEFT, {kZero}, {kMiddle, -1}},
    {{kMiddle}, SB_LINERIGHT, {kZero}, {kMiddle, 1}},
    {{kMaximum, -1}, SB_LINERIGHT, {kZero}, {kMaximum}},
    {{kMaximum}, SB_LINERIGHT, {kZero}, {kMaximum}},
    {{kMiddle}, SB_PAGELEFT, {kZero}, {kMiddle, 0, -1}},
    {{kMinimum, 1, 1}, SB_PAGELEFT, {kZero}, {kMinimum, 1}},
    {{kMinimum, 0, 1}, SB_PAGELEFT, {kZero}, {kMinimum}},
    {{kMinimum, -1, 1}, SB_PAGELEFT, {kZero}, {kMinimum}},
    {{kMinimum}, SB_PAGELEFT, {kZero}, {kMinimum}},
    {{kMaximum}, SB_PAGELEFT, {kZero}, {kMaximum, 0, -1}},
    {{kMiddle}, SB_PAGERIGHT, {kZero}, {kMiddle, 0, 0, 1}},
    {{kMaximum, -1, 0, -1}, SB_PAGERIGHT, {kZero}, {kMaximum, -1}},
    {{kMaximum, 0, 0, -1}, SB_PAGERIGHT, {kZero}, {kMaximum}},
    {{kMaximum, 1, 0, -1}, SB_PAGERIGHT, {kZero}, {kMaximum}},
    {{kMaximum}, SB_PAGERIGHT, {kZero}, {kMaximum}},
    {{kMinimum}, SB_PAGERIGHT, {kZero}, {kMinimum, 0, 0, 1}},
    {{kMiddle}, SB_THUMBPOSITION, {kMaximum}, {kMaximum}},
    {{kMiddle}, SB_THUMBTRACK, {kMinimum}, {kMinimum}},
    {{kMiddle}, SB_THUMBTRACK, {kZero}, {kZero}},
    {{kMiddle}, SB_THUMBTRACK, {kMaximum, 4}, {kMaximum, 4}},
    {{kMiddle}, SB_ENDSCROLL, {kMaximum}, {kMiddle}},
    {{kMiddle}, SB_LEFT, {kMaximum}, {kMiddle}},
    {{kMiddle}, SB_RIGHT, {kMaximum}, {kMiddle}},
    // Values only a damaged file holds: stepped from where they stand by the
    // same rules, never overflowing.
    {{kMaximum, 4}, SB_LINELEFT, {kZero}, {kMaximum, 3}},
    {{kMaximum, 4}, SB_LINERIGHT, {kZero}, {kMaximum, 4}},
    {{kMaximum, 4}, SB_PAGELEFT, {kZero}, {kMaximum, 4, -1}},
    {{kMaximum, 4}, SB_PAGERIGHT, {kZero}, {kMaximum}},
    {{kMinimum, -7}, SB_LINELEFT, {kZero}, {kMinimum, -7}},
    {{kMinimum, -7}, SB_LINERIGHT, {kZero}, {kMinimum, -6}},
    {{kMinimum, -7}, SB_PAGELEFT, {kZero}, {kMinimum}},
    {{kMinimum, -7}, SB_PAGERIGHT, {kZero}, {kMinimum, -7, 0, 1}},
    {{kLowest32}, SB_LINELEFT, {kZero}, {kLowest32}},
    {{kLowest32}, SB_LINERIGHT, {kZero}, {kLowest32, 1}},
    {{kLowest32}, SB_PAGELEFT, {kZero}, {kMinimum}},
    {{kLowest32}, SB_PAGERIGHT, {kZero}, {kLowest32, 0, 0, 1}},
    {{kHighest32}, SB_LINELEFT, {kZero}, {kHighest32, -1}},
    {{kHighest32}, SB_LINERIGHT, {kZero}, {kHighest32}},
    {{kHighest32}, SB_PAGELEFT, {kZero}, {kHighest32, 0, -1}},
    {{kHighest32}, SB_PAGERIGHT, {kZero}, {kMaximum}},
};

class OptionDialog : public PluginDialogTest, public testing::WithParamInterface<DialogPlugin> {
protected:
    void SetUp() override {
        PluginDialogTest::SetUp();
        ASSERT_NE(GetParam().scrolls, nullptr) << "no scroll bindings for " << GetParam().plugin->name;
        ASSERT_NE(GetParam().plugin->layout, nullptr);
        plugin = Load(GetParam().plugin->module);
        ASSERT_NE(plugin.option, nullptr);
    }
    const RecordLayout& Layout() const { return *GetParam().plugin->layout; }
    const std::vector<ScrollUnderTest>& Scrolls() const { return *GetParam().scrolls; }
    fs::path File() const { return dir / Layout().settingsFileName; }
    std::optional<Bytes> Saved() const { return ReadFile(File()); }

    PluginExports plugin;
};

// A bar's position other than the one it shows for `value`.
int Elsewhere(const RecordField& field, int32_t value) {
    const int span = field.maximum - field.minimum + 1;
    return field.minimum + (BarPosition(field, value) - field.minimum + 1) % span;
}

constexpr int kSentinelReadout = 12345;

// Before each scroll every readout and bar is set to something else, so the
// check shows that the code sends the scrolled bar and its readout again and
// leaves every other binding as it was.
TEST_P(OptionDialog, EveryScrollCodeOnEveryBarFollowsTheTable) {
    const std::vector<ScrollUnderTest>& scrolls = Scrolls();
    for (const ScrollUnderTest& scroll : scrolls) {
        const RecordField& field = FieldOf(Layout(), scroll.field);
        for (const StepCase& c : kSteps) {
            const int32_t start = ValueFor(c.start, scroll, field);
            const int32_t thumb = ValueFor(c.thumb, scroll, field);
            const int32_t expected = ValueFor(c.expected, scroll, field);
            SCOPED_TRACE(testing::Message() << scroll.field << " from " << start << " code "
                                            << c.code << " thumb " << thumb);
            Bytes record = DefaultRecord(Layout());
            SetWord(record, field, start);
            WriteFile(File(), record);
            // Where each bar is moved before the scroll: away from what it
            // should show after it.
            const auto elsewhere = [&](const ScrollUnderTest& s) {
                const RecordField& f = FieldOf(Layout(), s.field);
                return Elsewhere(f, &s == &scroll ? expected : int32_t(WordAt(record, size_t(f.offset))));
            };
            OpenOptions(plugin, [&](HWND dialog) {
                ExpectShows(dialog, scroll, field, start);
                for (const ScrollUnderTest& s : scrolls) {
                    SetDlgItemInt(dialog, s.readout, kSentinelReadout, FALSE);
                    const SCROLLINFO moved{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, elsewhere(s), 0};
                    SetScrollInfo(GetDlgItem(dialog, s.bar), SB_CTL, &moved, TRUE);
                }
                EXPECT_TRUE(standin::Scroll(dialog, scroll.bar, c.code, thumb));
                ExpectShows(dialog, scroll, field, expected);
                for (const ScrollUnderTest& s : scrolls) {
                    if (&s == &scroll) continue;
                    EXPECT_EQ(standin::ControlText(dialog, s.readout), Decimal(kSentinelReadout))
                        << s.field;
                    EXPECT_EQ(standin::ScrollPosition(dialog, s.bar), elsewhere(s)) << s.field;
                }
                EXPECT_TRUE(standin::Click(dialog, IDOK));
            });
            SetWord(record, field, expected);
            EXPECT_EQ(Saved(), record);
        }
    }
}

// A drag shows every position as it passes; the drag's end keeps the last.
TEST_P(OptionDialog, DraggingShowsEveryPositionOfEveryBar) {
    for (const ScrollUnderTest& scroll : Scrolls()) {
        SCOPED_TRACE(scroll.field);
        const RecordField& field = FieldOf(Layout(), scroll.field);
        const Bytes before = DefaultRecord(Layout());
        WriteFile(File(), before);
        OpenOptions(plugin, [&](HWND dialog) {
            for (int32_t position = field.minimum; position <= field.maximum; ++position) {
                EXPECT_TRUE(standin::Scroll(dialog, scroll.bar, SB_THUMBTRACK, position));
                ExpectShows(dialog, scroll, field, position);
            }
            EXPECT_TRUE(standin::Scroll(dialog, scroll.bar, SB_ENDSCROLL, 0));
            ExpectShows(dialog, scroll, field, field.maximum);
            EXPECT_TRUE(standin::PressEnter(dialog));
        });
        Bytes expected = before;
        SetWord(expected, field, field.maximum);
        EXPECT_EQ(Saved(), expected);
    }
}

TEST_P(OptionDialog, OpensOnTheDefaultsInEitherLanguage) {
    for (const char* locale : {"en_US.UTF-8", "ja_JP.UTF-8"}) {
        SCOPED_TRACE(locale);
        const ScopedLanguage language(locale);
        EXPECT_EQ(OpenOptions(plugin, [&](HWND dialog) {
                      for (const ScrollUnderTest& scroll : Scrolls()) {
                          const RecordField& field = FieldOf(Layout(), scroll.field);
                          ExpectShows(dialog, scroll, field, int32_t(field.defaultValue));
                      }
                      EXPECT_TRUE(standin::PressEscape(dialog));
                  }),
                  1);
        EXPECT_FALSE(fs::exists(File()));
    }
}

// Every bar moved one line, then the dialog ended: OK and Enter save the
// whole record, reserved bytes as they came; the others leave the file.
TEST_P(OptionDialog, OkAndEnterSaveWhileCancelEscapeAndTheCloseBoxLeaveTheFile) {
    const Bytes before = DefaultRecord(Layout());
    Bytes changed = before;
    for (const ScrollUnderTest& scroll : Scrolls()) {
        const RecordField& field = FieldOf(Layout(), scroll.field);
        const int32_t value = int32_t(field.defaultValue);
        SetWord(changed, field, value < field.maximum ? value + 1 : value - 1);
    }
    for (const DialogEnding& ending : kDialogEndings) {
        SCOPED_TRACE(ending.what);
        WriteFile(File(), before);
        EXPECT_EQ(OpenOptions(plugin, [&](HWND dialog) {
                      for (const ScrollUnderTest& scroll : Scrolls()) {
                          const RecordField& field = FieldOf(Layout(), scroll.field);
                          const bool up = int32_t(field.defaultValue) < field.maximum;
                          const int code = up ? SB_LINERIGHT : SB_LINELEFT;
                          EXPECT_TRUE(standin::Scroll(dialog, scroll.bar, code, 0));
                      }
                      EXPECT_TRUE(ending.act(dialog));
                      EXPECT_TRUE(standin::DialogEnded(dialog));
                  }),
                  1);
        EXPECT_EQ(Saved(), ending.saves ? changed : before);
    }
}

// Every plug-in of the roster with options has its scroll bindings above,
// and the table names no other.
TEST(OptionDialogs, TheScrollTableCoversThePluginsWithOptions) {
    for (const DialogPlugin& dialog : DialogPlugins())
        EXPECT_NE(dialog.scrolls, nullptr) << dialog.plugin->name;
    for (const PluginScrolls& entry : kPluginScrolls) {
        const std::vector<DialogPlugin> dialogs = DialogPlugins();
        EXPECT_TRUE(std::any_of(dialogs.begin(), dialogs.end(), [&](const DialogPlugin& dialog) {
            return dialog.scrolls == &entry.scrolls;
        })) << entry.plugin;
    }
}

INSTANTIATE_TEST_SUITE_P(Plugins, OptionDialog, testing::ValuesIn(DialogPlugins()),
                         [](const testing::TestParamInfo<DialogPlugin>& info) {
                             return std::string(info.param.plugin->name);
                         });

}  // namespace
