// The whole image of a neighbourhood filter with its replicated margins, as
// the padded image driver holds it for one run.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct PaddedImage {
    // Image pixel (0, 0); pixel (x, y) lies at origin + y x stride + 3x for
    // -margin <= x < width + margin and -margin <= y < height + margin.
    uint8_t* origin;
    ptrdiff_t stride;
    int32_t width;
    int32_t height;
    int32_t margin;
};

inline uint8_t* PaddedPixel(const PaddedImage& image, ptrdiff_t x, ptrdiff_t y) {
    return image.origin + y * image.stride + 3 * x;
}
