/*
 * Converts between the bytes of a PNG, BMP or PPM file and an Image. On reading, the extension
 * picks the format, the file's first bytes must agree with it, and stb_image then decodes to red,
 * green, blue, alpha, which is split into blue, green, red pixels and a separate alpha plane.
 * Writing goes the other way: the planes are interleaved, encoded in memory, and handed to
 * WriteWholeFile in one piece.
 */
#include "host/image_file.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <new>

#include "host/whole_file.h"
#include "host/host_error.h"
#include "host/lower_case.h"

namespace fs = std::filesystem;

// Both lookups below walk this table, so a format left out of it cannot be chosen by extension or
// by name.
static const ImageFormat kFormats[] = {ImageFormat::Png, ImageFormat::Bmp, ImageFormat::Ppm};

ImageFormat ImageFormatOf(const fs::path& path) {
    const std::string extension = LowerCase(path.extension().string());
    for (const ImageFormat format : kFormats)
        if (extension == ImageExtension(format)) return format;
    throw HostError(path.string() + ": unsupported image type (use .png, .bmp or .ppm)");
}

ImageFormat ImageFormatNamed(const std::string& name) {
    // The dot makes the name comparable with ImageExtension: "PNG" becomes ".png". A name that
    // brings its own dot becomes "..png" and is refused.
    const std::string extension = LowerCase("." + name);
    for (const ImageFormat format : kFormats)
        if (extension == ImageExtension(format)) return format;
    throw HostError("unknown image format " + name + " (use png, bmp or ppm)");
}

const char* ImageExtension(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png: return ".png";
        case ImageFormat::Bmp: return ".bmp";
        case ImageFormat::Ppm: return ".ppm";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

// The first bytes that each format's files begin with.
static bool HasSignature(const std::vector<uint8_t>& bytes, ImageFormat format) {
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static const uint8_t bmp[] = {'B', 'M'};
    static const uint8_t ppm[] = {'P', '6'};
    // The length is tested first so that memcmp stays inside a short file; an empty one matches no
    // format.
    const auto begins = [&bytes](const uint8_t* signature, size_t length) {
        return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
    };
    switch (format) {
        case ImageFormat::Png: return begins(png, sizeof png);
        case ImageFormat::Bmp: return begins(bmp, sizeof bmp);
        case ImageFormat::Ppm: return begins(ppm, sizeof ppm);
    }
    return false;
}

static const char* FormatName(ImageFormat format) {
    switch (format) {
        case ImageFormat::Png: return "PNG";
        case ImageFormat::Bmp: return "BMP";
        case ImageFormat::Ppm: return "binary PPM";
    }
    return "";
}

HostError ImageTooLarge(int32_t width, int32_t height) {
    return HostError("image too large for memory: " + std::to_string(width) + " \u00D7 " +
                     std::to_string(height));
}

Image DecodeImage(const std::vector<uint8_t>& bytes, ImageFormat format, const std::string& name) {
    // stb_image chooses its decoder from the content, so without this test a JPEG file named .png
    // would be accepted.
    if (!HasSignature(bytes, format))
        throw HostError(name + ": not a " + FormatName(format) + " image");
    int width = 0, height = 0, channels = 0;
    // Fills in the size before the load, so that the "too large" message can state it. The result
    // is not tested because the load below reports a bad file itself.
    stbi_info_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels);

    Image image;
    // Declared outside the try so that both handlers can free it; freeing null does nothing.
    stbi_uc* rgba = nullptr;
    try {
        // The 4 asks for four bytes per pixel whatever the file holds, while `channels` still
        // receives the file's own count.
        rgba = stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, 4);
        if (!rgba) {
            // stb_image reports a failed allocation by this text, not by an exception.
            if (std::strcmp(stbi_failure_reason(), "outofmem") == 0) throw ImageTooLarge(width, height);
            throw HostError(name + ": cannot decode (" + stbi_failure_reason() + ")");
        }
        image.width = width;
        image.height = height;
        const size_t count = size_t(width) * size_t(height);
        image.pixels.resize(count * 3);
        // Two channels are grey with alpha, four are colour with alpha. For one or three,
        // stb_image fills in opaque alpha, which is not kept, so `alpha` stays empty.
        const bool hasAlpha = channels == 2 || channels == 4;
        if (hasAlpha) image.alpha.resize(count);
        for (size_t i = 0; i < count; ++i) {
            // Swaps red and blue: for pixel 1, rgba[6], rgba[5], rgba[4] go to pixels[3],
            // pixels[4], pixels[5].
            image.pixels[3 * i] = rgba[4 * i + 2];
            image.pixels[3 * i + 1] = rgba[4 * i + 1];
            image.pixels[3 * i + 2] = rgba[4 * i];
            if (hasAlpha) image.alpha[i] = rgba[4 * i + 3];
        }
    } catch (const std::bad_alloc&) {
        // A resize above can fail after the decoder has succeeded, so its buffer is released here
        // too.
        stbi_image_free(rgba);
        throw ImageTooLarge(width, height);
    } catch (...) {
        stbi_image_free(rgba);
        throw;
    }
    stbi_image_free(rgba);
    return image;
}

Image ReadImage(const fs::path& path) {
    const ImageFormat format = ImageFormatOf(path);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw HostError(path.string() + (fs::exists(path) ? ": cannot open" : ": no such file"));
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                     std::istreambuf_iterator<char>()};
    if (file.bad()) throw HostError(path.string() + ": cannot read");
    return DecodeImage(bytes, format, path.string());
}

// Red, green, blue (and alpha when kept) interleaved, as the encoders take them.
static std::vector<uint8_t> Interleave(const Image& image, bool withAlpha) {
    const size_t count = size_t(image.width) * size_t(image.height);
    const size_t channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> out(count * channels);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* pixel = &out[channels * i];
        // Undoes the swap made in DecodeImage, since the encoders expect red first.
        pixel[0] = image.pixels[3 * i + 2];
        pixel[1] = image.pixels[3 * i + 1];
        pixel[2] = image.pixels[3 * i];
        if (withAlpha) pixel[3] = image.alpha[i];
    }
    return out;
}

static void AppendBytes(void* context, void* data, int size) {
    // `context` is the `encoded` vector that EncodeImage passes. The encoder may deliver its
    // output in several pieces, so each is appended.
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

std::vector<uint8_t> EncodeImage(const Image& image, ImageFormat format) {
    // PPM has no place for alpha, so it is dropped here, and the channel count follows from this
    // one choice.
    const bool withAlpha = !image.alpha.empty() && format != ImageFormat::Ppm;
    const std::vector<uint8_t> data = Interleave(image, withAlpha);
    const int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> encoded;
    int done = 0;
    switch (format) {
        case ImageFormat::Png:
            // The last argument is the length of a row in bytes; rows are packed with no padding,
            // so 5 pixels with alpha take 20.
            done = stbi_write_png_to_func(AppendBytes, &encoded, image.width, image.height,
                                          channels, data.data(), image.width * channels);
            break;
        case ImageFormat::Bmp:
            done = stbi_write_bmp_to_func(AppendBytes, &encoded, image.width, image.height,
                                          channels, data.data());
            break;
        case ImageFormat::Ppm: {
            // A 2 by 3 image gives "P6", "2 3" and "255" on three lines, then 18 raw bytes.
            const std::string header = "P6\n" + std::to_string(image.width) + " " +
                                       std::to_string(image.height) + "\n255\n";
            encoded.assign(header.begin(), header.end());
            encoded.insert(encoded.end(), data.begin(), data.end());
            done = 1;
            break;
        }
    }
    if (!done) throw HostError(std::string("cannot encode the image as ") + FormatName(format));
    return encoded;
}

void WriteImage(const Image& image, const fs::path& path) {
    // Encoding finishes before WriteWholeFile is entered, so an unsupported extension or a failed
    // encoder never touches the target.
    WriteWholeFile(path, EncodeImage(image, ImageFormatOf(path)), "cannot write");
}
