// The bar that `run` draws on a terminal while a file is read, filtered and
// written: "STAGE [####    ]  40%" on standard error, redrawn in place.
#pragma once

#include "host/images/image_file.h"

struct ProgressBar {
    // Nothing is drawn unless standard error is a terminal.
    bool onTerminal;
    // -1 when no bar is drawn.
    int shownPercent = -1;
    const char* shownStage = nullptr;
};

// Redraws the bar when the percentage (held to 0..100) or the stage changes.
void ShowProgress(ProgressBar& bar, const char* stage, int percent);

// Wipes a bar that is drawn off its line.
void ClearProgress(ProgressBar& bar);

// The bar following the rows of a file as it is read or written; none off a
// terminal.
ImageProgress FileProgress(ProgressBar& bar, const char* stage);

// Whatever ends the work on one file leaves no bar behind for the next
// line, an error's included.
struct BarCleared {
    ProgressBar& bar;
    ~BarCleared() { ClearProgress(bar); }
};
