#include "host/images/image_file.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "host/file_names.h"
#include "host/files/system_calls.h"
#include "host/files/whole_file.h"
#include "host/host_error.h"
#include "host/host_message.h"
#include "host/images/image_codecs.h"
#include "host/lower_case.h"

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

Image ReadImageFrom(std::FILE* file, ImageFormat format, const std::string& name,
                    const ImageReadOptions& options) {
    const ImageSource source{file, name, options};
    TakeImageNotices();
    Image image;
    try {
        switch (format) {
            case ImageFormat::Png: image = ReadPng(source); break;
            case ImageFormat::Jpeg: image = ReadJpeg(source); break;
            case ImageFormat::Bmp: image = ReadBmp(source); break;
            case ImageFormat::Ppm: image = ReadPpm(source); break;
        }
        if (std::ferror(file)) ImageFail(name, "cannot read");
    } catch (...) {
        TakeImageNotices();
        throw;
    }
    for (const std::string& notice : TakeImageNotices()) PrintHostMessage(notice);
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
