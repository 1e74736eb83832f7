// The driver of the neighbourhood filters: the whole image is read into one
// block with margins that repeat its edge pixels, then every output row is
// computed from that unchanged copy, written back, and Escape can stop it.
#pragma once

#include "frame/host_contract.h"
#include "frame/padded_image.h"

// Writes the width x 3 bytes of output row `row`, computed from the image.
// Rows come in order from 0; `work` holds what the step carries from one row
// to the next (null when the filter asks for none or the image has no column).
typedef void (*PaddedRowStep)(const PaddedImage& image, int32_t row, uint8_t* output, void* work);

struct PaddedImageFilter;

// Refuses like a failed allocation (0, nothing read, no message) when either
// block cannot be sized, allocated or locked; else 1, also when Escape stopped it.
int32_t PaddedImageDriver(HWND progressWindow, const ImageExtent* extent, RowProc* putRow,
                          RowProc* getRow, const PaddedImageFilter& filter);

// What a neighbourhood filter tells the driver.
struct PaddedImageFilter {
    // The margin that the freshly loaded record asks for; negative when no
    // block can be sized for it.
    int32_t (*margin)();
    // Zero-filled bytes per image column that the row step keeps for the run.
    int32_t workBytesPerColumn;
    PaddedRowStep rowStep;
    // Named here rather than called by the exports, so that only the
    // plug-ins that describe a padded filter link the driver and its Escape poll.
    int32_t (*drive)(HWND, const ImageExtent*, RowProc*, RowProc*,
                     const PaddedImageFilter&) = PaddedImageDriver;
};

// Bytes of the block, (height + 2 margin + 1) x (width + 2 margin) x 3 + 100,
// or -1 when it cannot be sized: a negative argument, or a block too large
// for every offset inside it to be an address difference.
int64_t PaddedImageSize(int32_t width, int32_t height, int32_t margin);
