// ormel-sample OUT [WIDTH HEIGHT]: the demo's sample picture. Colour
// gradients behind a hue wheel, a grey ramp along the bottom; integer
// arithmetic only, so every build writes the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "host/host_error.h"
#include "host/images/image_file.h"

namespace {

constexpr int32_t kLargestSide = 16384;

int32_t Side(const char* text) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end != '\0' || value < 1 || value > kLargestSide)
        throw HostError(std::string("a side of 1 to ") + std::to_string(kLargestSide) +
                        " pixels, not \"" + text + "\"");
    return int32_t(value);
}

// The whole part of the square root, one result bit per step.
int64_t SquareRoot(int64_t value) {
    int64_t root = 0;
    int64_t bit = int64_t(1) << 62;
    while (bit > value) bit >>= 2;
    for (; bit; bit >>= 2) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return root;
}

// 0 at `position` 0, 255 at `last`.
uint8_t Ramp(int32_t position, int32_t last) { return uint8_t(last > 0 ? position * 255 / last : 0); }

void SetPixel(Image& image, int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t* pixel = &image.pixels[(size_t(y) * size_t(image.width) + size_t(x)) * 3];
    pixel[0] = blue;
    pixel[1] = green;
    pixel[2] = red;
}

// The fully saturated hue in the direction (dx, dy): each channel rises with
// the point's projection on that channel's axis, the axes 120 degrees apart
// (887 / 1024 is sin 60 degrees).
void HueOfDirection(int64_t dx, int64_t dy, int32_t channels[3]) {
    const int64_t projections[3] = {dx * 1024, -dx * 512 + dy * 887, -dx * 512 - dy * 887};
    const int64_t low = std::min({projections[0], projections[1], projections[2]});
    const int64_t high = std::max({projections[0], projections[1], projections[2]});
    for (int k = 0; k < 3; ++k)
        channels[k] = high > low ? int32_t((projections[k] - low) * 255 / (high - low)) : 255;
}

Image SamplePicture(int32_t width, int32_t height) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height) * 3);

    const int32_t rampRows = std::max(1, height / 8);
    const int32_t pictureRows = height - rampRows;
    const int32_t centreX = width / 2;
    const int32_t centreY = pictureRows / 2;
    const int64_t radius = std::min(width, pictureRows) * 3 / 8;

    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (y >= pictureRows) {
                const uint8_t grey = Ramp(x, width - 1);
                SetPixel(image, x, y, grey, grey, grey);
                continue;
            }
            const int64_t dx = x - centreX;
            const int64_t dy = centreY - y;
            const int64_t distance = SquareRoot(dx * dx + dy * dy);
            if (distance < radius) {
                // Towards white at the centre, full colour at the rim.
                int32_t hue[3];
                HueOfDirection(dx, dy, hue);
                const int64_t saturation = distance * 255 / radius;
                uint8_t channel[3];
                for (int k = 0; k < 3; ++k)
                    channel[k] = uint8_t(255 - (255 - hue[k]) * saturation / 255);
                SetPixel(image, x, y, channel[0], channel[1], channel[2]);
            } else {
                const uint8_t red = Ramp(x, width - 1);
                const uint8_t green = Ramp(y, pictureRows - 1);
                const uint8_t blue = uint8_t(255 - (red + green) / 2);
                SetPixel(image, x, y, red, green, blue);
            }
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: ormel-sample OUT [WIDTH HEIGHT]\n");
        return 2;
    }
    try {
        const int32_t width = argc == 4 ? Side(argv[2]) : 256;
        const int32_t height = argc == 4 ? Side(argv[3]) : 192;
        WriteImage(SamplePicture(width, height), argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ormel-sample: %s\n", error.what());
        return 2;
    }
    return 0;
}
