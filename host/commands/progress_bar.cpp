/*
 * Keeps one line of standard error redrawn in place, with the bar remembering what was last drawn
 * so that an unchanged call prints nothing.
 */
#include "host/commands/progress_bar.h"

#include <algorithm>
#include <cstdio>
#include <string>

static constexpr int kBarWidth = 40;

void ShowProgress(ProgressBar& bar, const char* stage, int percent) {
    if (!bar.onTerminal) return;
    const int shown = std::clamp(percent, 0, 100);
    // Stages are compared by address, not by text.
    if (shown == bar.shownPercent && stage == bar.shownStage) return;
    bar.shownPercent = shown;
    bar.shownStage = stage;
    const int filled = shown * kBarWidth / 100;
    std::fprintf(stderr, "\r%-7s [%s%*s] %3d%%", stage, std::string(size_t(filled), '#').c_str(),
                 kBarWidth - filled, "", shown);
}

void ClearProgress(ProgressBar& bar) {
    // With a stage of up to seven characters the drawn line takes 55 columns, which these 56
    // blanks cover.
    if (bar.shownPercent >= 0) std::fprintf(stderr, "\r%*s\r", kBarWidth + 16, "");
    bar.shownPercent = -1;
    bar.shownStage = nullptr;
}

ImageProgress FileProgress(ProgressBar& bar, const char* stage) {
    if (!bar.onTerminal) return {};
    return [&bar, stage](int64_t done, int64_t total) {
        ShowProgress(bar, stage, int(done * 100 / std::max<int64_t>(total, 1)));
    };
}
