// Image files as the host holds them: rows of blue, green, red bytes, top row
// first, with any alpha channel kept aside so that it goes back out unchanged.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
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

struct HostError;
// "image too large for memory: W × H".
HostError ImageTooLarge(int32_t width, int32_t height);

// The format named by the file's extension (case-insensitive); throws
// HostError for any other extension.
ImageFormat ImageFormatOf(const std::filesystem::path& path);

struct HostError;
// "image too large for memory: W × H".
HostError ImageTooLarge(int32_t width, int32_t height);

// The format named "png", "bmp" or "ppm" (any case); throws HostError for
// any other name.
ImageFormat ImageFormatNamed(const std::string& name);

// The extension of files of that format, such as ".png".
const char* ImageExtension(ImageFormat format);

// A PNG, BMP or binary PPM image from its file's bytes; greyscale becomes
// blue = green = red. `name` names the source in errors. An image too large
// for memory is a HostError too.
Image DecodeImage(const std::vector<uint8_t>& bytes, ImageFormat format, const std::string& name);

// Reads an image file of the type its extension names.
Image ReadImage(const std::filesystem::path& path);

// The file's bytes; PPM drops the alpha channel.
std::vector<uint8_t> EncodeImage(const Image& image, ImageFormat format);

// Writes through a temporary file beside `path` and renames it into place, so
// that a failure leaves no partial file.
void WriteImage(const Image& image, const std::filesystem::path& path);
