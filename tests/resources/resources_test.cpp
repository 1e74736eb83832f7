// Every plug-in's compiled strings and dialog templates, English and Japanese.
#include <gtest/gtest.h>

#include <algorithm>

#include "filters/color_target/hue_color/hue_color_ids.h"
#include "filters/color_target/two_color/two_color_ids.h"
#include "filters/line_pattern/line_pattern_ids.h"
#include "filters/neighbourhood/star_ids.h"
#include "filters/tone/burn/burn_ids.h"
#include "filters/tone/hi_light/hi_light_ids.h"
#include "filters/tone/posterize/posterize_ids.h"
#include "tests/resources/resource_check.h"

namespace {

// Pins the titles and dialog templates expected in ten plug-in resource files, one test for each
// file. A test builds an ExpectedResources table and hands it to CheckResources, which does the
// comparing. Nine tables hold two dialogs, English first and Japanese second; the tenth holds
// none. Value->Color's table is also the starting point for Saturation->Color, and Dim and Softly
// share their Japanese control list. Both helpers return fresh objects, so the tests share no
// mutable state and can run in any order or alone.
TEST(Resources, ColorCharacterize) {
    // The empty braces become an empty dialogs vector, so only the path and the two titles are
    // given. The Japanese literals here and below are plain narrow strings for fields declared as
    // UTF-8, so this source has to be saved and compiled as UTF-8 or the expected bytes change.
    CheckResources({ORMEL_01_RES, "Color Characterize", "色特徴抽出", {}});
}

TEST(Resources, Posterize) {
    // These are whole Win32 style words, not single flags. 0x50000000 is child plus visible,
    // 0x00010000 adds a tab stop and 0x00020000 starts a group. The low bits choose a variant that
    // depends on the window class: 1 on a button is the default push button, 2 on a static is
    // right alignment. A word is therefore meaningful only beside the class atom in its row.
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, left = 0x50020000,
                   right = 0x50020002, bar = 0x50000000;
    // A row reads ID, class, style, extended style, text, then x, y, width and height in dialog
    // units. Those units scale with the dialog font, so numbers from the two languages are not
    // directly comparable in pixels. The "3" is a separate static at y 0 while the readout sits at
    // y 4, which makes it an exponent: the line reads "Colors = N³". The labels above the bar fit
    // that, as 2³ = 8, 6³ = 216 and 10³ = 1000. The Japanese caption has a full-width space before
    // "Ver", unlike the other captions.
    CheckResources({ORMEL_04_RES, "Posterize", "ポスタライズ",
        {{kEnglish, "Posterize Ver.2.0", 84, 36, 102, 31, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 74, 2, 26, 13},
           {2, kButton, push, 0, "Cancel", 74, 17, 26, 12},
           {-1, kStatic, left, 0, "Colors =", 7, 4, 27, 8},
           {POSTERIZE_LEVELS_READOUT, kStatic, right, 0, "N", 36, 4, 8, 8},
           {-1, kStatic, left, 0, "3", 45, 0, 8, 8},
           {POSTERIZE_LEVELS_BAR, kScrollBar, bar, 0, "", 3, 21, 59, 8},
           {-1, kStatic, left, 0, "8", 10, 13, 8, 8},
           {-1, kStatic, left, 0, "216", 27, 13, 13, 8},
           {-1, kStatic, left, 0, "1000", 48, 13, 17, 8}}},
         {kJapanese, "ポスタライズ　Ver.2.0", 84, 36, 101, 30, "ＭＳ Ｐゴシック",
          {{1, kButton, defaultPush, 0, "OK", 74, 2, 25, 13},
           {2, kButton, push, 0, "ｷｬﾝｾﾙ", 74, 17, 25, 12},
           {-1, kStatic, left, 0, "色数＝", 14, 4, 24, 8},
           {POSTERIZE_LEVELS_READOUT, kStatic, right, 0, "N", 35, 4, 9, 8},
           {-1, kStatic, left, 0, "3", 44, 0, 8, 8},
           {POSTERIZE_LEVELS_BAR, kScrollBar, bar, 0, "", 3, 21, 59, 8},
           {-1, kStatic, left, 0, "8", 10, 13, 8, 8},
           {-1, kStatic, left, 0, "216", 27, 13, 13, 8},
           {-1, kStatic, left, 0, "1000", 48, 13, 15, 8}}}}});
}

TEST(Resources, HueColor) {
    // The radio word has neither the tab-stop nor the group bit, unlike push. The sunken word
    // keeps the static's type bits at zero, which means left-aligned text with a sunken edge.
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, radio = 0x50000009,
                   bar = 0x50000000, sunken = 0x50021000, right = 0x50020002, frame = 0x50000007;
    // This is an extended style and goes in the fourth column. It has the same value as the sunken
    // bit inside the ordinary style word, so swapping the two columns would still compile but
    // describe a different control.
    const uint32_t alignRight = 0x1000;
    // The colour values are sunken statics that get their right alignment from the extended style,
    // while the R, G and B letters beside them pass 0. Each letter touches its value: in English
    // 87 + 8 = 95, in Japanese 83 + 8 = 91, with rows 8 units apart. Moving one of these columns
    // means moving the other too. The Level label and its readout ask for right alignment in both
    // style columns.
    CheckResources({ORMEL_07_RES, "Hue->Color", "色相→色",
        {{kEnglish, "Hue->Color Ver2.0", 84, 36, 142, 66, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 111, 36, 28, 10},
           {2, kButton, push, 0, "Cancel", 111, 50, 28, 10},
           {HUE_COLOR_TRANSLATE, kButton, radio, 0, "Translate as Hue colser", 3, 7, 83, 10},
           {HUE_COLOR_UNITE, kButton, radio, 0, "Unite Hue", 3, 21, 51, 10},
           {HUE_COLOR_LEVEL_BAR, kScrollBar, bar, 0, "", 40, 44, 62, 8},
           {HUE_COLOR_RED, kStatic, sunken, alignRight, "255", 95, 6, 13, 8},
           {HUE_COLOR_GREEN, kStatic, sunken, alignRight, "255", 95, 14, 13, 8},
           {HUE_COLOR_BLUE, kStatic, sunken, alignRight, "255", 95, 22, 13, 8},
           {HUE_COLOR_SELECT, kButton, push, 0, "Select", 111, 20, 29, 10},
           {HUE_COLOR_SWATCH, kStatic, frame, 0, "", 111, 6, 29, 12},
           {-1, kStatic, sunken, 0, "R", 87, 6, 8, 8},
           {-1, kStatic, sunken, 0, "G", 87, 14, 8, 8},
           {-1, kStatic, sunken, 0, "B", 87, 22, 8, 8},
           {-1, kStatic, right, alignRight, "Level", 3, 44, 20, 8},
           {HUE_COLOR_LEVEL_READOUT, kStatic, right, alignRight, "N", 25, 44, 13, 8}}},
         {kJapanese, "色相→色 Ver2.0", 84, 36, 140, 61, "ＭＳ Ｐゴシック",
          {{1, kButton, defaultPush, 0, "OK", 110, 34, 28, 10},
           {2, kButton, push, 0, "ｷｬﾝｾﾙ", 110, 48, 28, 10},
           {HUE_COLOR_TRANSLATE, kButton, radio, 0, "色相が近いほど変化", 3, 7, 77, 10},
           {HUE_COLOR_UNITE, kButton, radio, 0, "色相を統一", 3, 23, 51, 10},
           {HUE_COLOR_LEVEL_BAR, kScrollBar, bar, 0, "", 42, 43, 62, 8},
           {HUE_COLOR_RED, kStatic, sunken, alignRight, "255", 91, 3, 12, 8},
           {HUE_COLOR_GREEN, kStatic, sunken, alignRight, "255", 91, 11, 12, 8},
           {HUE_COLOR_BLUE, kStatic, sunken, alignRight, "255", 91, 19, 12, 8},
           {HUE_COLOR_SELECT, kButton, push, 0, "選択", 106, 17, 29, 10},
           {HUE_COLOR_SWATCH, kStatic, frame, 0, "", 106, 3, 29, 12},
           {-1, kStatic, sunken, 0, "R", 83, 3, 8, 8},
           {-1, kStatic, sunken, 0, "G", 83, 11, 8, 8},
           {-1, kStatic, sunken, 0, "B", 83, 19, 8, 8},
           {-1, kStatic, right, alignRight, "適用度", 4, 43, 22, 8},
           {HUE_COLOR_LEVEL_READOUT, kStatic, right, alignRight, "N", 29, 43, 11, 8}}}}});
}

// Value->Color's templates; Saturation->Color's differ only in a few texts and
// positions, given in its test.
ExpectedResources ValueColorResources() {
    // Here frame serves two classes: on a kStatic row it is the swatch's black frame, on a kButton
    // row it is one of the two group boxes. Changing the constant for one of them would also
    // change the other.
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, bar = 0x50000000,
                   sunken = 0x50021000, left = 0x50020000, frame = 0x50000007;
    const uint32_t alignRight = 0x1000;
    // Saturation->Color's test edits this table by position, so three things must hold: the
    // English dialog is at index 0, the Japanese one at index 1, and the "Value is ..." text is
    // the last control of each, with ID -1. A control appended after that text would receive the
    // edits meant for it. The result is returned by value, so a caller can change it without
    // touching another test's table.
    return {ORMEL_05_RES, "Value->Color", "明度→色",
        {{kEnglish, "Value->Color Ver.2.0", 84, 36, 153, 69, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 87, 1, 29, 10},
           {2, kButton, push, 0, "Cancel", 122, 1, 26, 10},
           {TWO_COLOR_HIGH_LEVEL_BAR, kScrollBar, bar, 0, "", 20, 52, 48, 8},
           {TWO_COLOR_HIGH_LEVEL_READOUT, kStatic, left, alignRight, "255", 6, 52, 12, 8},
           {TWO_COLOR_HIGH_RED, kStatic, sunken, alignRight, "255", 19, 24, 13, 8},
           {TWO_COLOR_HIGH_GREEN, kStatic, sunken, alignRight, "255", 19, 32, 13, 8},
           {TWO_COLOR_HIGH_BLUE, kStatic, sunken, alignRight, "255", 19, 40, 13, 8},
           {TWO_COLOR_HIGH_SELECT, kButton, push, 0, "Select", 36, 36, 28, 12},
           {TWO_COLOR_HIGH_SWATCH, kStatic, frame, 0, "", 36, 24, 28, 10},
           {-1, kStatic, sunken, 0, "R", 11, 24, 8, 8},
           {-1, kStatic, sunken, 0, "G", 11, 32, 8, 8},
           {-1, kStatic, sunken, 0, "B", 11, 40, 8, 8},
           {TWO_COLOR_LOW_RED, kStatic, sunken, alignRight, "255", 95, 24, 13, 8},
           {TWO_COLOR_LOW_GREEN, kStatic, sunken, alignRight, "255", 95, 32, 13, 8},
           {TWO_COLOR_LOW_BLUE, kStatic, sunken, alignRight, "255", 95, 40, 13, 8},
           {TWO_COLOR_LOW_SELECT, kButton, push, 0, "Select", 113, 36, 28, 12},
           {TWO_COLOR_LOW_SWATCH, kStatic, frame, 0, "", 113, 24, 28, 10},
           {-1, kStatic, sunken, 0, "R", 87, 24, 8, 8},
           {-1, kStatic, sunken, 0, "G", 87, 32, 8, 8},
           {-1, kStatic, sunken, 0, "B", 87, 40, 8, 8},
           {TWO_COLOR_LOW_LEVEL_BAR, kScrollBar, bar, 0, "", 96, 52, 49, 8},
           {TWO_COLOR_LOW_LEVEL_READOUT, kStatic, left, alignRight, "255", 82, 52, 12, 8},
           {-1, kButton, frame, 0, "higher close this color", 2, 15, 74, 51},
           {-1, kButton, frame, 0, "lower close this color", 79, 15, 72, 51},
           {-1, kStatic, left, 0, "Value is ...", 4, 2, 46, 8}}},
         {kJapanese, "明度→色 Ver.2.0", 84, 36, 143, 68, "ＭＳ Ｐゴシック",
          {{1, kButton, defaultPush, 0, "OK", 82, 1, 29, 10},
           {2, kButton, push, 0, "ｷｬﾝｾﾙ", 114, 1, 26, 10},
           {TWO_COLOR_HIGH_LEVEL_BAR, kScrollBar, bar, 0, "", 19, 52, 48, 8},
           {TWO_COLOR_HIGH_LEVEL_READOUT, kStatic, left, alignRight, "255", 6, 52, 11, 8},
           {TWO_COLOR_HIGH_RED, kStatic, sunken, alignRight, "255", 19, 24, 12, 8},
           {TWO_COLOR_HIGH_GREEN, kStatic, sunken, alignRight, "255", 19, 32, 12, 8},
           {TWO_COLOR_HIGH_BLUE, kStatic, sunken, alignRight, "255", 19, 40, 12, 8},
           {TWO_COLOR_HIGH_SELECT, kButton, push, 0, "選択", 36, 36, 28, 12},
           {TWO_COLOR_HIGH_SWATCH, kStatic, frame, 0, "", 36, 24, 28, 10},
           {-1, kStatic, sunken, 0, "R", 11, 24, 8, 8},
           {-1, kStatic, sunken, 0, "G", 11, 32, 8, 8},
           {-1, kStatic, sunken, 0, "B", 11, 40, 8, 8},
           {TWO_COLOR_LOW_RED, kStatic, sunken, alignRight, "255", 89, 24, 12, 8},
           {TWO_COLOR_LOW_GREEN, kStatic, sunken, alignRight, "255", 89, 32, 12, 8},
           {TWO_COLOR_LOW_BLUE, kStatic, sunken, alignRight, "255", 89, 40, 12, 8},
           {TWO_COLOR_LOW_SELECT, kButton, push, 0, "選択", 107, 36, 28, 12},
           {TWO_COLOR_LOW_SWATCH, kStatic, frame, 0, "", 107, 24, 28, 10},
           {-1, kStatic, sunken, 0, "R", 81, 24, 8, 8},
           {-1, kStatic, sunken, 0, "G", 81, 32, 8, 8},
           {-1, kStatic, sunken, 0, "B", 81, 40, 8, 8},
           {TWO_COLOR_LOW_LEVEL_BAR, kScrollBar, bar, 0, "", 90, 52, 49, 8},
           {TWO_COLOR_LOW_LEVEL_READOUT, kStatic, left, alignRight, "255", 77, 52, 11, 8},
           {-1, kButton, frame, 0, "高いほど近づく色", 2, 14, 68, 51},
           {-1, kButton, frame, 0, "低いほど近づく色", 73, 14, 68, 51},
           {-1, kStatic, left, 0, "明度が…", 4, 2, 30, 8}}}}};
}

// Uses the shared table unchanged, so an edit to ValueColorResources shows up here as well as in
// the Saturation->Color test.
TEST(Resources, ValueColor) { CheckResources(ValueColorResources()); }

// The control of that ID (for -1: the last one), moved to x, y, cx, cy.
void Move(ExpectedDialog& dialog, int32_t id, int16_t x, int16_t y, int16_t cx, int16_t cy) {
    // The search runs from the back because -1 is not unique: in this table it marks the R, G and
    // B letters, both group boxes and the closing text. Going backwards, -1 stops at the closing
    // text, the last row; a forward search would stop at the first R. For an ID that occurs once
    // the direction makes no difference.
    auto control = std::find_if(dialog.controls.rbegin(), dialog.controls.rend(),
                                [id](const ExpectedControl& c) { return c.id == id; });
    // An ID that is not in the table must stop here, since the next line would dereference the end
    // iterator. ASSERT_NE does that with a plain return, so this helper has to return void. It
    // leaves only Move: the failure is recorded with the ID, and the calling test carries on with
    // its next statement.
    ASSERT_NE(control, dialog.controls.rend()) << id;
    // Only the rectangle changes. Class, styles and text stay as they were, and the row keeps its
    // place in the list.
    control->x = x, control->y = y, control->cx = cx, control->cy = cy;
}

TEST(Resources, SaturationColor) {
    // A private copy of the table, which everything below edits before the single check at the
    // end. Whatever is not overridden is expected to equal Value->Color's, including all control
    // IDs, styles and colour rows.
    ExpectedResources expected = ValueColorResources();
    expected.resPath = ORMEL_06_RES;
    expected.englishTitle = "Saturation->Color";
    expected.japaneseTitle = "彩度→色";
    // References, so the edits land in expected itself. They stay valid because the dialogs vector
    // is not resized after this.
    ExpectedDialog& english = expected.dialogs[0];
    english.caption = "Saturation->Color Ver.2.0";
    // Only the width differs, 152 instead of 153; the height of 69 and the position carry over.
    english.cx = 152;
    Move(english, 1, 85, 1, 29, 10);
    Move(english, 2, 120, 1, 26, 10);
    Move(english, TWO_COLOR_HIGH_LEVEL_BAR, 20, 52, 49, 8);
    // Starts one unit further left and is one unit wider, so the right edge stays put: 6 + 12 = 18
    // and 5 + 13 = 18.
    Move(english, TWO_COLOR_HIGH_LEVEL_READOUT, 5, 52, 13, 8);
    Move(english, TWO_COLOR_HIGH_SELECT, 37, 36, 28, 12);
    Move(english, TWO_COLOR_HIGH_SWATCH, 37, 24, 28, 10);
    Move(english, TWO_COLOR_LOW_LEVEL_BAR, 97, 52, 49, 8);
    // Here -1 reaches the closing text, which is widened from 46 to 54 units for the longer
    // wording set next.
    Move(english, -1, 4, 2, 54, 8);
    // back() and the -1 passed to Move have to mean the same row, which is true only while the
    // closing text is last.
    english.controls.back().text = "Saturation is ...";
    ExpectedDialog& japanese = expected.dialogs[1];
    japanese.caption = "彩度→色 Ver.2.0";
    // In Japanese only the OK button moves, from x 82 to 79. The closing text gets new wording but
    // keeps its rectangle, so no Move call for -1 is needed.
    Move(japanese, 1, 79, 1, 29, 10);
    japanese.controls.back().text = "彩度が…";
    CheckResources(expected);
}

// One style word, 0x50000007, is the swatch's black frame as a static and the
// group box around the colour controls as a button.
TEST(Resources, LinePattern) {
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, check = 0x50010003,
                   radio = 0x50000009, left = 0x50020000, right = 0x50020002,
                   sunken = 0x50021000, bar = 0x50000000, blackFrame = 0x50000007,
                   groupBox = 0x50000007;
    // Both languages list the 31 controls in the same order, so rows can be compared one to one,
    // but the layouts differ. The English check boxes run to x 195, so Scale has its own row at y
    // 57; the Japanese ones end at 105, and Scale shares their row from x 113. Two rows read "B":
    // the sunken one labels blue, the plain one the second parameter. Unlike the two dialogs above
    // with colour values, the values here have no extended right alignment.
    CheckResources({ORMEL_10_RES, "Line Pattern", "線模様",
        {{kEnglish, "Line Pattern Ver3.0", 84, 36, 196, 96, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 158, 64, 33, 10},
           {2, kButton, push, 0, "Cancel", 158, 80, 33, 10},
           {LINE_PATTERN_DRAW_30, kButton, check, 0, "30 degrees", 5, 42, 45, 10},
           {LINE_PATTERN_DRAW_60, kButton, check, 0, "60 degrees", 51, 42, 44, 10},
           {LINE_PATTERN_DRAW_120, kButton, check, 0, "120 degrees", 97, 42, 48, 10},
           {-1, kStatic, left, 0, "Draw Pattern", 3, 32, 47, 8},
           {LINE_PATTERN_SPACING_A_BAR, kScrollBar, bar, 0, "", 62, 72, 79, 8},
           {LINE_PATTERN_SPACING_A_READOUT, kStatic, left, 0, "N", 47, 72, 13, 8},
           {-1, kStatic, left, 0, "Parameter", 3, 72, 33, 8},
           {LINE_PATTERN_DRAW_150, kButton, check, 0, "150 degrees", 147, 42, 48, 10},
           {LINE_PATTERN_SPACING_B_BAR, kScrollBar, bar, 0, "", 62, 84, 79, 8},
           {LINE_PATTERN_SPACING_B_READOUT, kStatic, left, 0, "N", 47, 84, 13, 8},
           {-1, kStatic, right, 0, "A", 36, 72, 9, 8},
           {LINE_PATTERN_BLACK, kButton, radio, 0, "Black", 8, 14, 27, 10},
           {LINE_PATTERN_WHITE, kButton, radio, 0, "White", 37, 14, 28, 10},
           {LINE_PATTERN_REVERSE, kButton, radio, 0, "Reverse", 67, 14, 35, 10},
           {LINE_PATTERN_COLOR, kButton, radio, 0, "Color", 108, 14, 27, 10},
           {-1, kStatic, left, 0, "Draw Method", 3, 3, 45, 8},
           {LINE_PATTERN_RED, kStatic, sunken, 0, "255", 147, 10, 13, 8},
           {LINE_PATTERN_GREEN, kStatic, sunken, 0, "255", 147, 18, 13, 8},
           {LINE_PATTERN_BLUE, kStatic, sunken, 0, "255", 147, 26, 13, 8},
           {LINE_PATTERN_SELECT, kButton, push, 0, "Select", 165, 23, 24, 11},
           {LINE_PATTERN_SWATCH, kStatic, blackFrame, 0, "", 165, 10, 24, 10},
           {-1, kStatic, sunken, 0, "R", 139, 10, 8, 8},
           {-1, kStatic, sunken, 0, "G", 139, 18, 8, 8},
           {-1, kStatic, sunken, 0, "B", 139, 26, 8, 8},
           {-1, kButton, groupBox, 0, "", 105, 3, 87, 34},
           {-1, kStatic, left, 0, "B", 37, 84, 8, 8},
           {-1, kStatic, left, 0, "Scale", 3, 57, 21, 8},
           {LINE_PATTERN_SCALE_BAR, kScrollBar, bar, 0, "", 38, 57, 81, 8},
           {LINE_PATTERN_SCALE_READOUT, kStatic, right, 0, "N", 25, 57, 9, 8}}},
         {kJapanese, "線模様 Ver3.0", 84, 36, 189, 83, "ＭＳ Ｐゴシック",
          {{1, kButton, defaultPush, 0, "OK", 154, 57, 33, 10},
           {2, kButton, push, 0, "ｷｬﾝｾﾙ", 154, 71, 33, 10},
           {LINE_PATTERN_DRAW_30, kButton, check, 0, "30°", 10, 42, 19, 10},
           {LINE_PATTERN_DRAW_60, kButton, check, 0, "60°", 33, 42, 20, 10},
           {LINE_PATTERN_DRAW_120, kButton, check, 0, "120°", 57, 42, 22, 10},
           {-1, kStatic, left, 0, "描画パターン（線成分要素）", 3, 31, 87, 8},
           {LINE_PATTERN_SPACING_A_BAR, kScrollBar, bar, 0, "", 62, 59, 70, 8},
           {LINE_PATTERN_SPACING_A_READOUT, kStatic, left, 0, "N", 47, 59, 13, 8},
           {-1, kStatic, left, 0, "パラメータ", 3, 59, 33, 8},
           {LINE_PATTERN_DRAW_150, kButton, check, 0, "150°", 82, 42, 23, 10},
           {LINE_PATTERN_SPACING_B_BAR, kScrollBar, bar, 0, "", 62, 71, 70, 8},
           {LINE_PATTERN_SPACING_B_READOUT, kStatic, left, 0, "N", 47, 71, 13, 8},
           {-1, kStatic, right, 0, "A", 36, 59, 9, 8},
           {LINE_PATTERN_BLACK, kButton, radio, 0, "暗線", 13, 14, 24, 10},
           {LINE_PATTERN_WHITE, kButton, radio, 0, "明線", 41, 14, 24, 10},
           {LINE_PATTERN_REVERSE, kButton, radio, 0, "反転", 70, 14, 24, 10},
           {LINE_PATTERN_COLOR, kButton, radio, 0, "色指定", 101, 14, 31, 10},
           {-1, kStatic, left, 0, "描画方法", 3, 3, 33, 8},
           {LINE_PATTERN_RED, kStatic, sunken, 0, "255", 144, 10, 12, 8},
           {LINE_PATTERN_GREEN, kStatic, sunken, 0, "255", 144, 18, 12, 8},
           {LINE_PATTERN_BLUE, kStatic, sunken, 0, "255", 144, 26, 12, 8},
           {LINE_PATTERN_SELECT, kButton, push, 0, "選択", 160, 23, 24, 11},
           {LINE_PATTERN_SWATCH, kStatic, blackFrame, 0, "", 160, 10, 24, 10},
           {-1, kStatic, sunken, 0, "R", 136, 10, 8, 8},
           {-1, kStatic, sunken, 0, "G", 136, 18, 8, 8},
           {-1, kStatic, sunken, 0, "B", 136, 26, 8, 8},
           {-1, kButton, groupBox, 0, "", 98, 3, 89, 34},
           {-1, kStatic, left, 0, "B", 37, 71, 8, 8},
           {-1, kStatic, left, 0, "倍率", 113, 42, 15, 8},
           {LINE_PATTERN_SCALE_BAR, kScrollBar, bar, 0, "", 140, 42, 40, 8},
           {LINE_PATTERN_SCALE_READOUT, kStatic, right, 0, "N", 130, 42, 8, 8}}}}});
}

// The Japanese template of Dim and Softly: the same controls.
std::vector<ExpectedControl> StarJapaneseControls() {
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, check = 0x50010003,
                   left = 0x50020000, bar = 0x50000000;
    // An edit here changes what both Dim and Softly expect. If only one of the two Japanese
    // templates changes, that test needs its own list. The range label has a space before its
    // full-width colon, which is part of the expected text.
    return {{1, kButton, defaultPush, 0, "OK", 84, 3, 26, 10},
            {2, kButton, push, 0, "ｷｬﾝｾﾙ", 84, 16, 26, 10},
            {STAR_RED_BOX, kButton, check, 0, "赤", 7, 13, 23, 10},
            {STAR_GREEN_BOX, kButton, check, 0, "緑", 33, 13, 23, 10},
            {STAR_BLUE_BOX, kButton, check, 0, "青", 59, 13, 23, 10},
            {-1, kStatic, left, 0, "処理する成分", 4, 3, 42, 8},
            {STAR_RANGE_BAR, kScrollBar, bar, 0, "", 59, 31, 46, 8},
            {STAR_RANGE_READOUT, kStatic, left, 0, "N", 46, 31, 8, 8},
            {-1, kStatic, left, 0, "処理範囲 ：", 7, 31, 36, 8}};
}

TEST(Resources, Dim) {
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, check = 0x50010003,
                   left = 0x50020000, bar = 0x50000000;
    // The English controls are written out because they differ from Softly's in position and size:
    // the range bar is at 59, 33 and 51 wide here, against 51, 31 and 59 wide there. The Japanese
    // dialogs differ only in caption.
    CheckResources({ORMEL_09_RES, "Dim", "にじみ",
        {{kEnglish, "Dim Ver2.0", 84, 36, 120, 44, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 91, 3, 26, 10},
           {2, kButton, push, 0, "Cancel", 91, 16, 26, 10},
           {STAR_RED_BOX, kButton, check, 0, "Red", 7, 13, 23, 10},
           {STAR_GREEN_BOX, kButton, check, 0, "Green", 32, 13, 28, 10},
           {STAR_BLUE_BOX, kButton, check, 0, "Bule", 63, 13, 23, 10},
           {-1, kStatic, left, 0, "Effect element", 4, 3, 49, 8},
           {STAR_RANGE_BAR, kScrollBar, bar, 0, "", 59, 33, 51, 8},
           {STAR_RANGE_READOUT, kStatic, left, 0, "N", 44, 33, 10, 8},
           {-1, kStatic, left, 0, "Range :", 17, 33, 25, 8}}},
         {kJapanese, "にじみ Ver2.0", 84, 36, 114, 43, "ＭＳ Ｐゴシック", StarJapaneseControls()}}});
}

TEST(Resources, Softly) {
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, check = 0x50010003,
                   left = 0x50020000, bar = 0x50000000;
    // Same control IDs, classes and styles as Dim, in the same order, inside a dialog 4 units
    // wider in English (124 against 120).
    CheckResources({ORMEL_08_RES, "Softly", "ふんわり",
        {{kEnglish, "Softly Ver2.0", 84, 36, 124, 44, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 95, 3, 26, 10},
           {2, kButton, push, 0, "Cancel", 95, 16, 26, 10},
           {STAR_RED_BOX, kButton, check, 0, "Red", 7, 13, 23, 10},
           {STAR_GREEN_BOX, kButton, check, 0, "Green", 33, 13, 29, 10},
           {STAR_BLUE_BOX, kButton, check, 0, "Blue", 65, 13, 23, 10},
           {-1, kStatic, left, 0, "Effect element", 4, 3, 47, 8},
           {STAR_RANGE_BAR, kScrollBar, bar, 0, "", 51, 31, 59, 8},
           {STAR_RANGE_READOUT, kStatic, left, 0, "N", 37, 31, 9, 8},
           {-1, kStatic, left, 0, "Range :", 7, 31, 26, 8}}},
         {kJapanese, "ふんわり Ver2.0", 84, 36, 114, 43, "ＭＳ Ｐゴシック", StarJapaneseControls()}}});
}

TEST(Resources, Burn) {
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, left = 0x50020000,
                   right = 0x50020002, bar = 0x50000000;
    // The languages differ in style here as well as in text: the label before the readout is
    // right-aligned in English and left-aligned in Japanese, while the readout keeps the rectangle
    // 57, 2, 8, 8 in both. The Japanese note uses full-width brackets, colon and digit, so "４"
    // must not be retyped as "4".
    CheckResources({ORMEL_03_RES, "Burn", "焼き付け",
        {{kEnglish, "Burn Ver.2.0", 84, 36, 112, 41, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 47, 29, 30, 12},
           {2, kButton, push, 0, "Cancel", 81, 29, 30, 12},
           {BURN_LEVEL_BAR, kScrollBar, bar, 0, "", 20, 14, 70, 11},
           {-1, kStatic, right, 0, "Cold", 2, 16, 16, 8},
           {-1, kStatic, left, 0, "Warm", 93, 16, 16, 8},
           {-1, kStatic, right, 0, "Level", 35, 2, 19, 8},
           {BURN_LEVEL_READOUT, kStatic, right, 0, "N", 57, 2, 8, 8},
           {-1, kStatic, left, 0, "point", 68, 2, 16, 8},
           {-1, kStatic, left, 0, "(Standard: 4)", 2, 30, 43, 8}}},
         {kJapanese, "焼き付け Ver.2.0", 84, 36, 105, 40, "ＭＳ Ｐゴシック",
          {{1, kButton, defaultPush, 0, "OK", 39, 28, 30, 12},
           {2, kButton, push, 0, "ｷｬﾝｾﾙ", 72, 28, 30, 12},
           {BURN_LEVEL_BAR, kScrollBar, bar, 0, "", 13, 14, 74, 11},
           {-1, kStatic, right, 0, "寒", 0, 16, 11, 8},
           {-1, kStatic, left, 0, "暖", 89, 16, 8, 8},
           {-1, kStatic, left, 0, "焼き付け具合", 8, 2, 43, 8},
           {BURN_LEVEL_READOUT, kStatic, right, 0, "N", 57, 2, 8, 8},
           {-1, kStatic, left, 0, "point", 68, 2, 16, 8},
           {-1, kStatic, left, 0, "（標準：４）", 2, 30, 32, 8}}}}});
}

TEST(Resources, HiLight) {
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, left = 0x50020000,
                   right = 0x50020002, bar = 0x50000000;
    // The readouts hold the channel letters instead of the "N" used for readouts in other dialogs,
    // and the Japanese template has them in full-width form, so "Ｒ" and "R" are different expected
    // strings. Both dialogs are 148 by 44 and their bars share the same rectangles, the blue one
    // being 40 wide and the others 41. The Japanese buttons are 9 units high, not 10.
    CheckResources({ORMEL_02_RES, "Hi-Light Velto", "ハイライト Velto",
        {{kEnglish, "Hi-Light Velto Ver.2.0", 84, 36, 148, 44, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 79, 1, 31, 10},
           {2, kButton, push, 0, "Cancel", 114, 1, 30, 10},
           {-1, kStatic, left, 0, "Color Balance", 4, 2, 47, 9},
           {HI_LIGHT_RED_BAR, kScrollBar, bar, 0, "", 5, 23, 41, 8},
           {HI_LIGHT_GREEN_BAR, kScrollBar, bar, 0, "", 54, 23, 41, 8},
           {HI_LIGHT_BLUE_BAR, kScrollBar, bar, 0, "", 103, 23, 40, 8},
           {-1, kStatic, right, 0, "Red +", 8, 13, 23, 8},
           {-1, kStatic, right, 0, "Green +", 54, 13, 31, 8},
           {-1, kStatic, right, 0, "Blue +", 105, 13, 26, 8},
           {HI_LIGHT_RED_READOUT, kStatic, left, 0, "R", 34, 13, 8, 8},
           {HI_LIGHT_GREEN_READOUT, kStatic, left, 0, "G", 88, 13, 8, 8},
           {HI_LIGHT_BLUE_READOUT, kStatic, left, 0, "B", 133, 13, 8, 8},
           {-1, kStatic, left, 0, "(Range: 0-5, Standard: all 0)", 42, 34, 102, 9}}},
         {kJapanese, "ハイライト Velto Ver.2.0", 84, 36, 148, 44, "ＭＳ Ｐゴシック",
          {{1, kButton, defaultPush, 0, "OK", 79, 1, 31, 9},
           {2, kButton, push, 0, "ｷｬﾝｾﾙ", 114, 1, 30, 9},
           {-1, kStatic, left, 0, "強くかけたい成分", 2, 1, 61, 9},
           {HI_LIGHT_RED_BAR, kScrollBar, bar, 0, "", 5, 23, 41, 8},
           {HI_LIGHT_GREEN_BAR, kScrollBar, bar, 0, "", 54, 23, 41, 8},
           {HI_LIGHT_BLUE_BAR, kScrollBar, bar, 0, "", 103, 23, 40, 8},
           {-1, kStatic, right, 0, "赤成分 ＋", 4, 13, 33, 8},
           {-1, kStatic, right, 0, "緑成分 ＋", 53, 13, 33, 8},
           {-1, kStatic, right, 0, "青成分 ＋", 102, 13, 33, 8},
           {HI_LIGHT_RED_READOUT, kStatic, left, 0, "Ｒ", 40, 13, 8, 8},
           {HI_LIGHT_GREEN_READOUT, kStatic, left, 0, "Ｇ", 89, 13, 8, 8},
           {HI_LIGHT_BLUE_READOUT, kStatic, left, 0, "Ｂ", 137, 13, 8, 8},
           {-1, kStatic, left, 0, "（設定値：０～５　標準：すべて０）", 42, 34, 102, 9}}}}});
}

}  // namespace
