#include "frame/row_driver.h"

int32_t RowBufferSize(int32_t width) {
    if (width < 0) return -1;
    const int64_t size = int64_t(width) * 3 + 100;
    return size > INT32_MAX ? -1 : int32_t(size);
}

static void SendProgress(HWND window, WPARAM state, int32_t percent) {
    SendMessageA(window, kProgressMessage, state, LPARAM(percent));
}

int32_t RowDriver(HWND progressWindow, const ImageExtent* extent, RowProc* putRow,
                  RowProc* getRow, RowStep rowStep) {
    const int32_t width = extent->width;
    const int32_t height = extent->height;
    const int32_t size = RowBufferSize(width);
    if (size < 0) return 0;

    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(size));
    uint8_t* buffer = memory ? static_cast<uint8_t*>(GlobalLock(memory)) : nullptr;
    if (!buffer) {
        if (memory) GlobalFree(memory);
        return 0;
    }

    for (int32_t row = 0; row < height; ++row) {
        // int64 keeps row x 100 exact for heights past 21 million rows.
        if (row % 5 == 0) SendProgress(progressWindow, kProgressRunning, int32_t(int64_t(row) * 100 / height));
        (*getRow)(row, 0, width - 1, buffer, -1);
        rowStep(row, width, buffer);
        (*putRow)(row, 0, width - 1, buffer, -1);
    }

    HGLOBAL handle = GlobalHandle(buffer);
    GlobalUnlock(handle);
    GlobalFree(handle);
    SendProgress(progressWindow, kProgressDone, 0);
    return 1;
}
