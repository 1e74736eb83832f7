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

TEST(Resources, Burn) {
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, left = 0x50020000,
                   right = 0x50020002, bar = 0x50000000;
    CheckResources({ORMEL_03_RES, "Burn", "焼き付け",
        {{kEnglish, "Burn Ver.2.0", 84, 36, 112, 41, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 47, 29, 30, 12},
           {2, kButton, push, 0, "Cancel", 81, 29, 30, 12},
           {1001, kScrollBar, bar, 0, "", 20, 14, 70, 11},
           {-1, kStatic, right, 0, "Cold", 2, 16, 16, 8},
           {-1, kStatic, left, 0, "Warm", 93, 16, 16, 8},
           {-1, kStatic, right, 0, "Level", 35, 2, 19, 8},
           {1002, kStatic, right, 0, "N", 57, 2, 8, 8},
           {-1, kStatic, left, 0, "point", 68, 2, 16, 8},
           {-1, kStatic, left, 0, "(Standard: 4)", 2, 30, 43, 8}}},
         {kJapanese, "焼き付け Ver.2.0", 84, 36, 105, 40, "ＭＳ Ｐゴシック",
          {{1, kButton, defaultPush, 0, "OK", 39, 28, 30, 12},
           {2, kButton, push, 0, "ｷｬﾝｾﾙ", 72, 28, 30, 12},
           {1001, kScrollBar, bar, 0, "", 13, 14, 74, 11},
           {-1, kStatic, right, 0, "寒", 0, 16, 11, 8},
           {-1, kStatic, left, 0, "暖", 89, 16, 8, 8},
           {-1, kStatic, left, 0, "焼き付け具合", 8, 2, 43, 8},
           {1002, kStatic, right, 0, "N", 57, 2, 8, 8},
           {-1, kStatic, left, 0, "point", 68, 2, 16, 8},
           {-1, kStatic, left, 0, "（標準：４）", 2, 30, 32, 8}}}}});
}

TEST(Resources, HiLight) {
    const uint32_t push = 0x50010000, defaultPush = 0x50010001, left = 0x50020000,
                   right = 0x50020002, bar = 0x50000000;
    CheckResources({ORMEL_02_RES, "Hi-Light Velto", "ハイライト Velto",
        {{kEnglish, "Hi-Light Velto Ver.2.0", 84, 36, 148, 44, "MS Sans Serif",
          {{1, kButton, defaultPush, 0, "OK", 79, 1, 31, 10},
           {2, kButton, push, 0, "Cancel", 114, 1, 30, 10},
           {-1, kStatic, left, 0, "Color Balance", 4, 2, 47, 9},
           {1001, kScrollBar, bar, 0, "", 5, 23, 41, 8},
           {1002, kScrollBar, bar, 0, "", 54, 23, 41, 8},
           {1003, kScrollBar, bar, 0, "", 103, 23, 40, 8},
           {-1, kStatic, right, 0, "Red +", 8, 13, 23, 8},
           {-1, kStatic, right, 0, "Green +", 54, 13, 31, 8},
           {-1, kStatic, right, 0, "Blue +", 105, 13, 26, 8},
           {1004, kStatic, left, 0, "R", 34, 13, 8, 8},
           {1005, kStatic, left, 0, "G", 88, 13, 8, 8},
           {1006, kStatic, left, 0, "B", 133, 13, 8, 8},
           {-1, kStatic, left, 0, "(Range: 0-5, Standard: all 0)", 42, 34, 102, 9}}},
         {kJapanese, "ハイライト Velto Ver.2.0", 84, 36, 148, 44, "ＭＳ Ｐゴシック",
          {{1, kButton, defaultPush, 0, "OK", 79, 1, 31, 9},
           {2, kButton, push, 0, "ｷｬﾝｾﾙ", 114, 1, 30, 9},
           {-1, kStatic, left, 0, "強くかけたい成分", 2, 1, 61, 9},
           {1001, kScrollBar, bar, 0, "", 5, 23, 41, 8},
           {1002, kScrollBar, bar, 0, "", 54, 23, 41, 8},
           {1003, kScrollBar, bar, 0, "", 103, 23, 40, 8},
           {-1, kStatic, right, 0, "赤成分 ＋", 4, 13, 33, 8},
           {-1, kStatic, right, 0, "緑成分 ＋", 53, 13, 33, 8},
           {-1, kStatic, right, 0, "青成分 ＋", 102, 13, 33, 8},
           {1004, kStatic, left, 0, "Ｒ", 40, 13, 8, 8},
           {1005, kStatic, left, 0, "Ｇ", 89, 13, 8, 8},
           {1006, kStatic, left, 0, "Ｂ", 137, 13, 8, 8},
           {-1, kStatic, left, 0, "（設定値：０～５　標準：すべて０）", 42, 34, 102, 9}}}}});
}

}  // namespace
