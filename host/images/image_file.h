// Image files as the host holds them: rows of blue, green, red bytes, top row
// first, with any alpha channel kept aside so that it goes back out unchanged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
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

// What a file says before its pixels.
struct ImageLayout {
    int32_t width = 0;
    int32_t height = 0;
    bool alpha = false;
    ImageExtras extras = {};
    // A PNG whose carried chunks may follow its pixels: a PNG output then
    // needs the whole file read before it is begun, as it writes them first.
    bool extrasFollow = false;
};

struct FormatRowReader;
struct FormatRowWriter;

// An image file read a row at a time, top row first, each row once; only
// an interlaced PNG holds its whole picture in the reader.
struct ImageRowReader {
    ImageLayout layout;
    std::unique_ptr<FormatRowReader> format;
    std::FILE* file = nullptr;
    std::string name;
    int32_t rowsRead = 0;

    ImageRowReader();
    ImageRowReader(ImageRowReader&&) noexcept;
    ~ImageRowReader();
};

// Reads the header of an image of that format and checks its declared size,
// in the words and with the notes of ReadImageFrom.
ImageRowReader OpenImageRows(std::FILE* file, ImageFormat format, const std::string& name,
                             const ImageReadOptions& options = {});

// The next row: width x 3 bytes of blue, green, red into `pixels`, and
// width bytes into `alpha` when the layout has alpha (else null).
void ReadImageRow(ImageRowReader& reader, uint8_t* pixels, uint8_t* alpha);

// Reads what follows the last row (a PNG's chunks after its pixels, into
// `extras`) and any read error of the stream, then prints the notices held
// since the file was opened; the reader must have read every row.
void FinishImageRows(ImageRowReader& reader, ImageExtras& extras);

// Every row of a reader that has read none into a whole picture, and what
// follows them.
Image ReadWholeImage(ImageRowReader& reader, const ImageReadOptions& options = {});

// The image file opened to read; throws HostError "PATH: reason" for a
// folder, a missing file or one that cannot be opened.
std::FILE* OpenImageFile(const std::filesystem::path& path);

// Closes the stream when it goes, however the reading ends.
struct ClosedFile {
    std::FILE* file;
    explicit ClosedFile(std::FILE* opened) : file(opened) {}
    ClosedFile(const ClosedFile&) = delete;
    ClosedFile& operator=(const ClosedFile&) = delete;
    ~ClosedFile() {
        if (file) std::fclose(file);
    }
};

// An image file written a row at a time, in the order that `bottomUp` names:
// a BMP's rows come bottom first, unless they were asked top first, when
// they go to their places by seeking.
struct ImageRowWriter {
    std::unique_ptr<FormatRowWriter> format;
    std::FILE* file = nullptr;
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    bool bottomUp = false;
    // The error of the first write that failed, which the message names:
    // the plug-in's calls between rows may set errno too.
    int writeError = 0;
    // Pixel bytes handed since the system was last asked to write the file
    // to the disk.
    size_t bytesSinceWriting = 0;

    ImageRowWriter();
    ImageRowWriter(ImageRowWriter&&) noexcept;
    ~ImageRowWriter();
};

// Begins an image of that layout in that format, refusing a size the format
// cannot hold; throws HostError "NAME: reason". With `topFirst` the rows
// come top first in every format, and a BMP's stream must seek.
ImageRowWriter CreateImageRows(std::FILE* file, ImageFormat format, const ImageLayout& layout,
                               const std::string& name, const ImageWriteOptions& options, bool topFirst);

// Row `row` (width x 3 bytes of blue, green, red; `alpha` null unless the
// layout has alpha).
void WriteImageRow(ImageRowWriter& writer, int32_t row, const uint8_t* pixels, const uint8_t* alpha);

// Ends the file and flushes the stream; throws HostError "NAME: reason".
void FinishImageRows(ImageRowWriter& writer);

// Writes the image to an open stream; PPM and JPEG drop the alpha channel.
// Throws HostError "NAME: reason".
void WriteImageTo(std::FILE* file, const Image& image, ImageFormat format, const std::string& name,
                  const ImageWriteOptions& options = {});

// Writes through a new temporary file beside `path` and renames it into
// place, so that a failure leaves no partial file.
void WriteImage(const Image& image, const std::filesystem::path& path, const ImageWriteOptions& options = {});
