// Every plug-in's compiled strings and dialog templates, English and Japanese.
#include <gtest/gtest.h>

#include "tests/resources/resource_check.h"

namespace {

TEST(Resources, ColorCharacterize) {
    CheckResources({ORMEL_01_RES, "Color Characterize", "色特徴抽出", {}});
}

TEST(Resources, Posterize) {
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, left = 0x50020000,
                   right = 0x50020002, bar = 0x50000000;
    CheckResources({ORMEL_04_RES, "Posterize", "ポスタライズ",
        {{kEnglish, "Posterize Ver.2.0", 84, 36, 102, 31, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 74, 2, 26, 13},
           {2, kButton, push, 0, "Cancel", 74, 17, 26, 12},
           {-1, kStatic, left, 0, "Colors =", 7, 4, 27, 8},
           {1004, kStatic, right, 0, "N", 36, 4, 8, 8},
           {-1, kStatic, left, 0, "3", 45, 0, 8, 8},
           {1001, kScrollBar, bar, 0, "", 3, 21, 59, 8},
           {-1, kStatic, left, 0, "8", 10, 13, 8, 8},
           {-1, kStatic, left, 0, "216", 27, 13, 13, 8},
           {-1, kStatic, left, 0, "1000", 48, 13, 17, 8}}},
         {kJapanese, "ポスタライズ　Ver.2.0", 84, 36, 101, 30, "ＭＳ Ｐゴシック",
          {{1, kButton, defaultPush, 0, "OK", 74, 2, 25, 13},
           {2, kButton, push, 0, "ｷｬﾝｾﾙ", 74, 17, 25, 12},
           {-1, kStatic, left, 0, "色数＝", 14, 4, 24, 8},
           {1004, kStatic, right, 0, "N", 35, 4, 9, 8},
           {-1, kStatic, left, 0, "3", 44, 0, 8, 8},
           {1001, kScrollBar, bar, 0, "", 3, 21, 59, 8},
           {-1, kStatic, left, 0, "8", 10, 13, 8, 8},
           {-1, kStatic, left, 0, "216", 27, 13, 13, 8},
           {-1, kStatic, left, 0, "1000", 48, 13, 15, 8}}}}});
}

TEST(Resources, HueColor) {
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, radio = 0x50000009,
                   bar = 0x50000000, sunken = 0x50021000, right = 0x50020002, frame = 0x50000007;
    const uint32_t alignRight = 0x1000;
    CheckResources({ORMEL_07_RES, "Hue->Color", "色相→色",
        {{kEnglish, "Hue->Color Ver2.0", 84, 36, 142, 66, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 111, 36, 28, 10},
           {2, kButton, push, 0, "Cancel", 111, 50, 28, 10},
           {1005, kButton, radio, 0, "Translate as Hue colser", 3, 7, 83, 10},
           {1006, kButton, radio, 0, "Unite Hue", 3, 21, 51, 10},
           {1009, kScrollBar, bar, 0, "", 40, 44, 62, 8},
           {1013, kStatic, sunken, alignRight, "255", 95, 6, 13, 8},
           {1014, kStatic, sunken, alignRight, "255", 95, 14, 13, 8},
           {1007, kStatic, sunken, alignRight, "255", 95, 22, 13, 8},
           {1015, kButton, push, 0, "Select", 111, 20, 29, 10},
           {1021, kStatic, frame, 0, "", 111, 6, 29, 12},
           {-1, kStatic, sunken, 0, "R", 87, 6, 8, 8},
           {-1, kStatic, sunken, 0, "G", 87, 14, 8, 8},
           {-1, kStatic, sunken, 0, "B", 87, 22, 8, 8},
           {-1, kStatic, right, alignRight, "Level", 3, 44, 20, 8},
           {1010, kStatic, right, alignRight, "N", 25, 44, 13, 8}}},
         {kJapanese, "色相→色 Ver2.0", 84, 36, 140, 61, "ＭＳ Ｐゴシック",
          {{1, kButton, defaultPush, 0, "OK", 110, 34, 28, 10},
           {2, kButton, push, 0, "ｷｬﾝｾﾙ", 110, 48, 28, 10},
           {1005, kButton, radio, 0, "色相が近いほど変化", 3, 7, 77, 10},
           {1006, kButton, radio, 0, "色相を統一", 3, 23, 51, 10},
           {1009, kScrollBar, bar, 0, "", 42, 43, 62, 8},
           {1013, kStatic, sunken, alignRight, "255", 91, 3, 12, 8},
           {1014, kStatic, sunken, alignRight, "255", 91, 11, 12, 8},
           {1007, kStatic, sunken, alignRight, "255", 91, 19, 12, 8},
           {1015, kButton, push, 0, "選択", 106, 17, 29, 10},
           {1021, kStatic, frame, 0, "", 106, 3, 29, 12},
           {-1, kStatic, sunken, 0, "R", 83, 3, 8, 8},
           {-1, kStatic, sunken, 0, "G", 83, 11, 8, 8},
           {-1, kStatic, sunken, 0, "B", 83, 19, 8, 8},
           {-1, kStatic, right, alignRight, "適用度", 4, 43, 22, 8},
           {1010, kStatic, right, alignRight, "N", 29, 43, 11, 8}}}}});
}

// The Japanese template of Dim and Softly: the same controls.
std::vector<ExpectedControl> StarJapaneseControls() {
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, check = 0x50010003,
                   left = 0x50020000, bar = 0x50000000;
    return {{1, kButton, defaultPush, 0, "OK", 84, 3, 26, 10},
            {2, kButton, push, 0, "ｷｬﾝｾﾙ", 84, 16, 26, 10},
            {1010, kButton, check, 0, "赤", 7, 13, 23, 10},
            {1011, kButton, check, 0, "緑", 33, 13, 23, 10},
            {1012, kButton, check, 0, "青", 59, 13, 23, 10},
            {-1, kStatic, left, 0, "処理する成分", 4, 3, 42, 8},
            {1009, kScrollBar, bar, 0, "", 59, 31, 46, 8},
            {1015, kStatic, left, 0, "N", 46, 31, 8, 8},
            {-1, kStatic, left, 0, "処理範囲 ：", 7, 31, 36, 8}};
}

TEST(Resources, Dim) {
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, check = 0x50010003,
                   left = 0x50020000, bar = 0x50000000;
    CheckResources({ORMEL_09_RES, "Dim", "にじみ",
        {{kEnglish, "Dim Ver2.0", 84, 36, 120, 44, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 91, 3, 26, 10},
           {2, kButton, push, 0, "Cancel", 91, 16, 26, 10},
           {1010, kButton, check, 0, "Red", 7, 13, 23, 10},
           {1011, kButton, check, 0, "Green", 32, 13, 28, 10},
           {1012, kButton, check, 0, "Bule", 63, 13, 23, 10},
           {-1, kStatic, left, 0, "Effect element", 4, 3, 49, 8},
           {1009, kScrollBar, bar, 0, "", 59, 33, 51, 8},
           {1015, kStatic, left, 0, "N", 44, 33, 10, 8},
           {-1, kStatic, left, 0, "Range :", 17, 33, 25, 8}}},
         {kJapanese, "にじみ Ver2.0", 84, 36, 114, 43, "ＭＳ Ｐゴシック", StarJapaneseControls()}}});
}

TEST(Resources, Softly) {
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, check = 0x50010003,
                   left = 0x50020000, bar = 0x50000000;
    CheckResources({ORMEL_08_RES, "Softly", "ふんわり",
        {{kEnglish, "Softly Ver2.0", 84, 36, 124, 44, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 95, 3, 26, 10},
           {2, kButton, push, 0, "Cancel", 95, 16, 26, 10},
           {1010, kButton, check, 0, "Red", 7, 13, 23, 10},
           {1011, kButton, check, 0, "Green", 33, 13, 29, 10},
           {1012, kButton, check, 0, "Blue", 65, 13, 23, 10},
           {-1, kStatic, left, 0, "Effect element", 4, 3, 47, 8},
           {1009, kScrollBar, bar, 0, "", 51, 31, 59, 8},
           {1015, kStatic, left, 0, "N", 37, 31, 9, 8},
           {-1, kStatic, left, 0, "Range :", 7, 31, 26, 8}}},
         {kJapanese, "ふんわり Ver2.0", 84, 36, 114, 43, "ＭＳ Ｐゴシック", StarJapaneseControls()}}});
}

}  // namespace
