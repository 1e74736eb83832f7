#include "host/images/image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "host/file_names.h"
#include "host/host_error.h"
#include "host/images/image_codecs.h"
#include "host/lower_case.h"
#include "host/images/system_calls.h"
#include "host/images/whole_file.h"

namespace fs = std::filesystem;

namespace {

struct FormatName {
    ImageFormat format;
    const char* extension;
};

// The extensions each format answers to; the first is the one written.
const FormatName kFormatNames[] = {{ImageFormat::Png, ".png"}, {ImageFormat::Jpeg, ".jpg"},
                                   {ImageFormat::Jpeg, ".jpeg"}, {ImageFormat::Bmp, ".bmp"},
                                   {ImageFormat::Ppm, ".ppm"}};

std::optional<ImageFormat> FormatOfExtension(const std::string& extension) {
    for (const FormatName& entry : kFormatNames)
        if (LowerCase(extension) == entry.extension) return entry.format;
    return std::nullopt;
}

}  // namespace

ImageFormat ImageFormatOf(const fs::path& path) {
    if (const auto format = FormatOfExtension(NameOf(path.extension()))) return *format;
    throw HostError(NameOf(path) + ": unsupported image type (use .png, .jpg, .bmp or .ppm)");
}

ImageFormat ImageFormatNamed(const std::string& name) {
    if (const auto format = FormatOfExtension("." + name)) return *format;
    throw HostError("unknown image format " + name + " (use png, jpg, bmp or ppm)");
}

const char* ImageExtension(ImageFormat format) {
    for (const FormatName& entry : kFormatNames)
        if (entry.format == format) return entry.extension;
    return "";
}

HostError ImageTooLarge(int64_t width, int64_t height) {
    return HostError("image too large for memory: " + std::to_string(width) + " \u00D7 " +
                     std::to_string(height));
}

namespace {

// Control bytes (of a chunk name or keyword from a damaged file) as \xNN.
std::string Shown(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : text) {
        const auto byte = uint8_t(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

void ImageFail(const std::string& name, const std::string& reason) {
    throw HostError(name + ": " + Shown(reason));
}

void ImageNotice(const std::string& name, const std::string& note) {
    std::fprintf(stderr, "ormel-host: %s: %s\n", name.c_str(), Shown(note).c_str());
}

bool IsCarriedKeyword(std::string_view keyword) {
    if (keyword.empty() || keyword.size() > 79 || keyword.front() == ' ' || keyword.back() == ' ') return false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        const auto byte = uint8_t(keyword[i]);
        if (byte < 0x20 || (byte > 0x7E && byte < 0xA1)) return false;
        if (byte == ' ' && keyword[i + 1] == ' ') return false;
    }
    return true;
}

bool IsCarriedPngChunk(std::string_view type) {
    for (const char* carried : {"iCCP", "pHYs", "tEXt", "zTXt", "iTXt"})
        if (type == carried) return true;
    return false;
}

std::string DamagedChunkNote(std::string_view type) {
    if (type == "iCCP") return kDamagedProfile;
    return "its " + std::string(type) + " chunk is damaged and was not carried";
}

std::string DamagedKeywordNote(std::string_view keyword) {
    return "its text \"" + std::string(keyword) + "\" has a damaged keyword and was not carried";
}

void CheckJpegSides(const Image& image) {
    if (image.width > kJpegMaxSide || image.height > kJpegMaxSide)
        throw HostError("too large for a JPEG file (at most " + std::to_string(kJpegMaxSide) + " pixels a side)");
}

void CheckDeclaredSize(int64_t width, int64_t height, const ImageSource& source, int64_t largestSide) {
    if (width <= 0 || height <= 0)
        ImageFail(source.name, "the image has no pixels (" + std::to_string(width) + " \u00D7 " +
                                   std::to_string(height) + ")");
    // Sides are held and handed to the plug-ins as signed 32-bit numbers.
    for (const int64_t side : {width, height})
        if (side > INT32_MAX)
            ImageFail(source.name, "a side of " + std::to_string(side) + " pixels (1 to " +
                                       std::to_string(INT32_MAX) + " are valid)");
    // A row costs the host memory beyond its pixels (the decoder's pointer to
    // it, the run's note of it coming back), so the budget weighs a row as
    // at least kLeastRowPixels pixels.
    const int64_t rowWeight = std::max(width, kLeastRowPixels);
    if (rowWeight > source.options.maxPixels / height)
        ImageFail(source.name, std::to_string(width) + " \u00D7 " + std::to_string(height) + " pixels" +
                                   (width < kLeastRowPixels ? " (a row weighs at least " +
                                                                  std::to_string(kLeastRowPixels) + ")"
                                                            : std::string()) +
                                   " exceed the budget of " + std::to_string(source.options.maxPixels) +
                                   " (--max-pixels)");
    if (std::max(width, height) > largestSide)
        ImageFail(source.name, "a side of " + std::to_string(std::max(width, height)) + " pixels (1 to " +
                                   std::to_string(largestSide) + " are valid in this format)");
}

void AllocateImage(Image& image, int64_t width, int64_t height, bool withAlpha,
                   const ImageSource& source, int64_t largestSide) {
    CheckDeclaredSize(width, height, source, largestSide);
    const uint64_t count = uint64_t(width) * uint64_t(height);
    if (count > SIZE_MAX / 4) throw ImageTooLarge(width, height);
    try {
        image.pixels.reserve(size_t(count) * 3);
        AdviseLargePages(image.pixels.data(), size_t(count) * 3);
        image.pixels.resize(size_t(count) * 3);
        if (withAlpha) image.alpha.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        throw ImageTooLarge(width, height);
    }
    image.width = int32_t(width);
    image.height = int32_t(height);
}

Image ReadImageFrom(std::FILE* file, ImageFormat format, const std::string& name,
                    const ImageReadOptions& options) {
    const ImageSource source{file, name, options};
    Image image;
    switch (format) {
        case ImageFormat::Png: image = ReadPng(source); break;
        case ImageFormat::Jpeg: image = ReadJpeg(source); break;
        case ImageFormat::Bmp: image = ReadBmp(source); break;
        case ImageFormat::Ppm: image = ReadPpm(source); break;
    }
    if (std::ferror(file)) ImageFail(name, "cannot read");
    image.extras.from = format;
    return image;
}

namespace {

// Closes the stream when the reading ends, however it ends.
struct ClosedAtEnd {
    std::FILE* file;
    ~ClosedAtEnd() { std::fclose(file); }
};

}  // namespace

Image ReadImage(const fs::path& path, const ImageReadOptions& options) {
    const ImageFormat format = ImageFormatOf(path);
    std::error_code error;
    if (fs::is_directory(path, error)) throw HostError(NameOf(path) + ": is a folder, not an image");
    std::FILE* file = OpenFileToRead(path);
    if (!file)
        throw HostError(NameOf(path) + (fs::exists(path, error) ? ": cannot open" : ": no such file"));
    const ClosedAtEnd closed{file};
    return ReadImageFrom(file, format, NameOf(path), options);
}

void WriteImageTo(std::FILE* file, const Image& image, ImageFormat format, const std::string& name,
                  const ImageWriteOptions& options) {
    errno = 0;
    try {
        switch (format) {
            case ImageFormat::Png: WritePng(file, image, options.pngCompression, options.progress); break;
            case ImageFormat::Jpeg: WriteJpeg(file, image, options.jpegQuality, options.progress); break;
            case ImageFormat::Bmp: WriteBmp(file, image, options.progress); break;
            case ImageFormat::Ppm: WritePpm(file, image, options.progress); break;
        }
    } catch (const std::bad_alloc&) {
        throw ImageTooLarge(image.width, image.height);
    } catch (const HostError& error) {
        throw HostError(name + ": " + error.what());
    }
    if (std::fflush(file) != 0 || std::ferror(file))
        throw HostError(name + ": cannot write" +
                        (errno ? " (" + std::string(std::strerror(errno)) + ")" : std::string()));
}

void WriteImage(const Image& image, const fs::path& path, const ImageWriteOptions& options) {
    const ImageFormat format = ImageFormatOf(path);
    WriteThroughNewFile(path, "cannot write", [&](std::FILE* file) {
        WriteImageTo(file, image, format, NameOf(path), options);
    });
}
