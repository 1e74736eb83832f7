// What both drivers do alike: the locked work block and the progress reports.
#pragma once

#include "frame/host_contract.h"

// A zero-filled moveable block of `size` bytes, locked; null when it cannot be
// allocated or locked, and nothing then stays allocated.
uint8_t* LockedBlock(SIZE_T size);

// Unlocks and frees the block through the handle found from its address.
void ReleaseBlock(void* block);

// The running report before every fifth row (rows 0, 5, 10, ...).
void ReportRowProgress(HWND progressWindow, int32_t row, int32_t height);

// The closing report.
void ReportDone(HWND progressWindow);
