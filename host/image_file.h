// Image files as the host holds them: rows of blue, green, red bytes, top row
// first, with any alpha channel kept aside so that it goes back out unchanged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

enum class ImageFormat { Png, Bmp, Ppm };

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    // width x height x 3 bytes: blue, green, red.
    std::vector<uint8_t> pixels;
    // One byte per pixel, or empty when the file had no alpha channel.
    std::vector<uint8_t> alpha;
};

// The format named by the file's extension (case-insensitive); throws
// HostError for any other extension.
ImageFormat ImageFormatOf(const std::filesystem::path& path);

// Reads a PNG, BMP or binary PPM file; greyscale becomes blue = green = red.
Image ReadImage(const std::filesystem::path& path);

// Writes through a temporary file beside `path` and renames it into place, so
// that a failure leaves no partial file. PPM drops the alpha channel.
void WriteImage(const Image& image, const std::filesystem::path& path);
