/*
 * Reads the whole image into one block through the host's getRow, pads it, then computes and puts
 * back the rows one by one. Side margins are filled before the top and bottom, which copy whole
 * padded rows. Both sizes are settled before anything is allocated, and the blocks are released
 * before the closing report.
 */
#include "frame/padded_driver.h"

#include "frame/work_block_and_progress.h"

// On a 32-bit build this is less than SIZE_T can hold, so sizes stay in 64 bits until compared
// with it.
static constexpr int64_t kLargestBlock = PTRDIFF_MAX;

int64_t PaddedImageSize(int32_t width, int32_t height, int32_t margin) {
    if (width < 0 || height < 0 || margin < 0) return -1;
    const int64_t stride = (int64_t(width) + 2 * int64_t(margin)) * 3;
    const int64_t rows = int64_t(height) + 2 * int64_t(margin) + 1;
    // Dividing the limit avoids a product that could overflow 64 bits; a zero stride skips the
    // division. Width 4, height 2 and margin 1 give a stride of 18, 5 rows and 190 bytes.
    if (stride > 0 && rows > (kLargestBlock - 100) / stride) return -1;
    return rows * stride + 100;
}

static int64_t WorkSize(int32_t width, int32_t bytesPerColumn) {
    const int64_t size = int64_t(width) * bytesPerColumn;
    return size > kLargestBlock ? -1 : size;
}

static void CopyBytes(uint8_t* to, const uint8_t* from, ptrdiff_t count) {
    for (ptrdiff_t i = 0; i < count; ++i) to[i] = from[i];
}

// Each image row in place, its side margins repeating its first and last pixel.
static void ReadImage(const PaddedImage& image, RowProc* getRow) {
    const int32_t m = image.margin, last = image.width - 1;
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* row = PaddedPixel(image, 0, y);
        (*getRow)(y, 0, last, row, -1);
        // Without a column there is no edge pixel to repeat.
        if (image.width == 0) continue;
        for (int32_t k = 1; k <= m; ++k) {
            CopyBytes(row - 3 * k, row, 3);
            CopyBytes(row + 3 * (ptrdiff_t(last) + k), row + 3 * ptrdiff_t(last), 3);
        }
    }
}

// The first and last padded rows repeated above and below, corners included.
static void FillTopAndBottom(const PaddedImage& image) {
    if (image.height == 0) return;
    const int32_t m = image.margin, last = image.height - 1;
    for (int32_t k = 1; k <= m; ++k) {
        CopyBytes(PaddedPixel(image, -m, -k), PaddedPixel(image, -m, 0), image.stride);
        CopyBytes(PaddedPixel(image, -m, ptrdiff_t(last) + k), PaddedPixel(image, -m, last), image.stride);
    }
}

int32_t PaddedImageDriver(HWND progressWindow, const ImageExtent* extent, RowProc* putRow,
                          RowProc* getRow, const PaddedImageFilter& filter) {
    const int32_t width = extent->width;
    // No rows to hold, as the row driver runs none.
    const int32_t height = extent->height > 0 ? extent->height : 0;
    const int32_t margin = filter.margin();
    const int64_t size = PaddedImageSize(width, height, margin);
    const int64_t workSize = WorkSize(width, filter.workBytesPerColumn);
    if (size < 0 || workSize < 0) return 0;

    uint8_t* block = LockedBlock(SIZE_T(size));
    if (!block) return 0;
    uint8_t* work = nullptr;
    if (workSize > 0) {
        work = LockedBlock(SIZE_T(workSize));
        if (!work) {
            ReleaseBlock(block);
            return 0;
        }
    }

    // Block row 0 is the output row; the image with its margins follows.
    const ptrdiff_t stride = (ptrdiff_t(width) + 2 * ptrdiff_t(margin)) * 3;
    // Skips the output row, the top margin rows and the left margin: width 4 and margin 1 put
    // pixel (0, 0) at 18 + 18 + 3 = 39.
    const PaddedImage image = {block + stride + margin * stride + 3 * ptrdiff_t(margin), stride,
                               width, height, margin};
    ReadImage(image, getRow);
    FillTopAndBottom(image);

    for (int32_t row = 0; row < height; ++row) {
        ReportRowProgress(progressWindow, row, height);
        filter.rowStep(image, row, block, work);
        (*putRow)(row, 0, width - 1, block, -1);
        // Polled after putRow, so the current row has reached the host and only later ones are
        // left out.
        if (GetAsyncKeyState(VK_ESCAPE) != 0) break;
    }

    if (work) ReleaseBlock(work);
    ReleaseBlock(block);
    ReportDone(progressWindow);
    return 1;
}
