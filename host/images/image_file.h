// Image files as the host holds them: rows of blue, green, red bytes, top row
// first, with any alpha channel kept aside so that it goes back out unchanged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class ImageFormat { Png, Jpeg, Bmp, Ppm };

// Physical resolution as PNG and JPEG state it: `unit` is the format's own
// code (PNG: 1 metre; JPEG: 1 inch, 2 centimetre; 0 only an aspect ratio).
struct ImageResolution {
    uint8_t unit = 0;
    uint32_t x = 0;
    uint32_t y = 0;
};

// One PNG text chunk; `compression` as libpng codes it (tEXt, zTXt, iTXt).
struct ImageText {
    int compression = 0;
    std::string key;
    std::string text;
    std::string language;
    std::string translatedKey;
};

// What a file says beyond its pixels, carried to an output of the same type.
// The Windows build holds a PNG's profile, resolution and texts as the
// file's own chunks in `pngChunks`, and a JPEG's in `iccProfile` and
// `resolution` as the native build does.
struct ImageExtras {
    std::optional<ImageFormat> from;
    std::vector<uint8_t> iccProfile;
    std::string iccName;
    std::optional<ImageResolution> resolution;
    std::vector<ImageText> texts;
    // Whole chunks (length, type, data, CRC) as the input held them.
    std::vector<std::string> pngChunks;
};

struct Image {
    int32_t width = 0;
    int32_t height = 0;
    // width x height x 3 bytes: blue, green, red.
    std::vector<uint8_t> pixels;
    // One byte per pixel, or empty when the file had no alpha channel.
    std::vector<uint8_t> alpha;
    ImageExtras extras = {};
};

// The largest image read unless --max-pixels says otherwise: 600 MB of
// pixels, within reach of the 32-bit Windows host too.
constexpr int64_t kDefaultMaxPixels = 200000000;

// Rows done of all rows, as reading or writing goes on.
using ImageProgress = std::function<void(int64_t done, int64_t total)>;

struct ImageReadOptions {
    int64_t maxPixels = kDefaultMaxPixels;
    ImageProgress progress;
};

// The format named by the file's extension (case-insensitive); throws
// HostError for any other extension.
ImageFormat ImageFormatOf(const std::filesystem::path& path);

// The format named "png", "jpg", "jpeg", "bmp" or "ppm" (any case); throws
// HostError for any other name.
ImageFormat ImageFormatNamed(const std::string& name);

// The extension of files of that format, such as ".png".
const char* ImageExtension(ImageFormat format);

// An image of that format from an open stream; greyscale becomes blue =
// green = red. `name` names the source in errors, which are HostErrors of
// one line: "NAME: reason". Notes about the reading (16-bit samples reduced)
// go to standard error.
Image ReadImageFrom(std::FILE* file, ImageFormat format, const std::string& name,
                    const ImageReadOptions& options = {});

// Reads an image file of the type its extension names.
Image ReadImage(const std::filesystem::path& path, const ImageReadOptions& options = {});

// The quality of a JPEG written unless --quality says otherwise, on
// libjpeg's scale of 1 to 100.
constexpr int kDefaultJpegQuality = 92;

// How PNG outputs are deflated: Fast, the default, with fixed settings
// chosen for speed within a tenth of Small's size; Small with libpng's
// level 6 and its adaptive row filters, for the smallest files.
enum class PngCompression { Fast, Small };

struct ImageWriteOptions {
    int jpegQuality = kDefaultJpegQuality;
    ImageProgress progress;
    PngCompression pngCompression = PngCompression::Fast;
};

// Writes the image to an open stream; PPM and JPEG drop the alpha channel.
// Throws HostError "NAME: reason".
void WriteImageTo(std::FILE* file, const Image& image, ImageFormat format, const std::string& name,
                  const ImageWriteOptions& options = {});

// Writes through a new temporary file beside `path` and renames it into
// place, so that a failure leaves no partial file.
void WriteImage(const Image& image, const std::filesystem::path& path, const ImageWriteOptions& options = {});
