/*
 * Allocates and frees locked global memory by its address alone, and sends progress messages
 * synchronously, so that a driver waits until the window has handled each one.
 */
#include "frame/work_block_and_progress.h"

uint8_t* LockedBlock(SIZE_T size) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    uint8_t* block = memory ? static_cast<uint8_t*>(GlobalLock(memory)) : nullptr;
    if (!block && memory) GlobalFree(memory);
    return block;
}

void ReleaseBlock(void* block) {
    HGLOBAL handle = GlobalHandle(block);
    GlobalUnlock(handle);
    GlobalFree(handle);
}

void ReportRowProgress(HWND progressWindow, int32_t row, int32_t height) {
    // Row 5 of 40 sends 12, the fraction dropped; rows 6 to 9 send nothing.
    if (row % 5 != 0) return;
    // int64 keeps row x 100 exact for heights past 21 million rows.
    SendMessageA(progressWindow, kProgressMessage, kProgressRunning,
                 LPARAM(int32_t(int64_t(row) * 100 / height)));
}

void ReportDone(HWND progressWindow) {
    SendMessageA(progressWindow, kProgressMessage, kProgressDone, 0);
}
