/*
 * Runs a row filter through one reused buffer: each row is fetched, transformed in place and put
 * back before the next is read.
 */
#include "frame/row_driver.h"

#include "frame/work_block_and_progress.h"

int32_t RowBufferSize(int32_t width) {
    if (width < 0) return -1;
    // Reckoned in 64 bits, since three times a large width exceeds 32; a width of 4 gives 112
    // bytes.
    const int64_t size = int64_t(width) * 3 + 100;
    return size > INT32_MAX ? -1 : int32_t(size);
}

int32_t RowDriver(HWND progressWindow, const ImageExtent* extent, RowProc* putRow,
                  RowProc* getRow, RowStep rowStep) {
    const int32_t width = extent->width;
    const int32_t height = extent->height;
    const int32_t size = RowBufferSize(width);
    if (size < 0) return 0;
    uint8_t* buffer = LockedBlock(SIZE_T(size));
    if (!buffer) return 0;

    // A height of zero or less runs no row, yet still ends in success.
    for (int32_t row = 0; row < height; ++row) {
        ReportRowProgress(progressWindow, row, height);
        (*getRow)(row, 0, width - 1, buffer, -1);
        rowStep(row, width, buffer);
        (*putRow)(row, 0, width - 1, buffer, -1);
    }

    ReleaseBlock(buffer);
    ReportDone(progressWindow);
    return 1;
}
