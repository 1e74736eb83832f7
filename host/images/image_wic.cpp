// PNG and JPEG on the Windows build, through the system's own codecs
// (Windows Imaging Component). The file is read whole at its real size; its
// declared size is read from the file itself and checked against the budget
// as soon as the header is in, before the rest is read and before the
// decoder, which decodes the whole image as it starts, sees it.
// The system's codecs carry a JPEG's density; what they do not (under Wine
// they neither read nor write profiles or texts) goes in at the container
// level: a PNG's ancillary chunks as the input held them, a JPEG's profile
// as APP2 segments.
#include <windows.h>
#include <wincodec.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_error.h"
#include "host/images/image_codecs.h"
#include "host/images/image_containers.h"

namespace {

// A COM object released when it goes out of scope.
template <typename T>
struct Held {
    T* object = nullptr;
    ~Held() {
        if (object) object->Release();
    }
};

// One factory for the process, made on first use; null when the system has
// no imaging component.
IWICImagingFactory* Factory() {
    static IWICImagingFactory* const factory = [] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        IWICImagingFactory* made = nullptr;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(&made))))
            return static_cast<IWICImagingFactory*>(nullptr);
        return made;
    }();
    return factory;
}

const char kNoFactory[] = "the Windows Imaging Component is not available";

// The codec's failure in our words.
std::string FailureReason(HRESULT result) {
    switch (result) {
        case WINCODEC_ERR_UNKNOWNIMAGEFORMAT: return "damaged or unsupported";
        case WINCODEC_ERR_BADIMAGE:
        case WINCODEC_ERR_BADSTREAMDATA: return "damaged image data";
        case WINCODEC_ERR_BADHEADER: return "a damaged header";
        case WINCODEC_ERR_FRAMEMISSING: return "no image in the file";
        case WINCODEC_ERR_COMPONENTNOTFOUND: return "no codec for it on this system";
        case WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT: return "a pixel format the codec cannot convert";
    }
    char code[48];
    std::snprintf(code, sizeof code, "imaging component error 0x%08lX", static_cast<unsigned long>(result));
    return code;
}

// The stream read whole, its signature first, refused at once as
// `notIt` when it differs, and its header checked by `checkHeader(bytes)`
// (which says whether the bytes read so far held it) before the rest is
// read, so that a stream of no end is refused without being held.
template <typename CheckHeader>
std::vector<uint8_t> ReadChecked(const ImageSource& source, std::string_view signature, const char* notIt,
                                 CheckHeader checkHeader) {
    std::FILE* file = source.file;
    std::vector<uint8_t> bytes;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        if (size > 0) bytes.reserve(size_t(size));
    }
    bytes.resize(signature.size());
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::memcmp(bytes.data(), signature.data(), signature.size()) != 0)
        ImageFail(source.name, notIt);
    bool checked = false;
    uint8_t chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        checked = checked || checkHeader(std::span<const uint8_t>(bytes));
    }
    return bytes;
}

// One file being read, and the image it is read into.
struct Reading {
    const ImageSource& source;
    const char* kind;
    const Image& image;
};

// What a reading fails with.
void CheckDecoding(HRESULT result, const Reading& reading) {
    if (result == E_OUTOFMEMORY) throw ImageTooLarge(reading.image.width, reading.image.height);
    if (!FAILED(result)) return;
    // The codec's plain failure on a file whose header was read: what a
    // file cut short gets under Wine.
    const std::string reason = result == E_FAIL ? "damaged or cut-short image data" : FailureReason(result);
    ImageFail(reading.source.name, std::string("cannot decode the ") + reading.kind + " (" + reason + ")");
}

struct Decoded {
    Held<IWICStream> stream;
    Held<IWICBitmapDecoder> decoder;
    Held<IWICBitmapFrameDecode> frame;
};

// The file's one frame, decoded by the container's codec, of the size its
// header declared.
void Decode(const std::vector<uint8_t>& bytes, const GUID& container, const Reading& reading, Decoded& decoded) {
    IWICImagingFactory* factory = Factory();
    if (!factory) ImageFail(reading.source.name, kNoFactory);
    CheckDecoding(factory->CreateStream(&decoded.stream.object), reading);
    CheckDecoding(decoded.stream.object->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size())),
                  reading);
    CheckDecoding(factory->CreateDecoder(container, nullptr, &decoded.decoder.object), reading);
    CheckDecoding(decoded.decoder.object->Initialize(decoded.stream.object, WICDecodeMetadataCacheOnDemand),
                  reading);
    CheckDecoding(decoded.decoder.object->GetFrame(0, &decoded.frame.object), reading);
    UINT width = 0, height = 0;
    CheckDecoding(decoded.frame.object->GetSize(&width, &height), reading);
    if (int64_t(width) != reading.image.width || int64_t(height) != reading.image.height)
        ImageFail(reading.source.name, std::string("cannot decode the ") + reading.kind +
                                           " (the decoder's size differs from the header's)");
}

// The frame's rows into the image: straight when the codec gives blue,
// green, red; otherwise through its converter to blue, green, red, alpha,
// one row at a time, with alpha kept when the image has it.
void CopyRows(const Decoded& decoded, Image& image, const Reading& reading) {
    const UINT width = UINT(image.width);
    WICPixelFormatGUID format{};
    CheckDecoding(decoded.frame.object->GetPixelFormat(&format), reading);
    Held<IWICFormatConverter> converter;
    IWICBitmapSource* source = decoded.frame.object;
    std::vector<uint8_t> bgraRow;
    if (!image.alpha.empty() || !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
        CheckDecoding(Factory()->CreateFormatConverter(&converter.object), reading);
        CheckDecoding(converter.object->Initialize(decoded.frame.object, GUID_WICPixelFormat32bppBGRA,
                                                   WICBitmapDitherTypeNone, nullptr, 0, WICBitmapPaletteTypeCustom),
                      reading);
        source = converter.object;
        bgraRow.resize(size_t(width) * 4);
    }
    for (INT y = 0; y < image.height; ++y) {
        const WICRect row{0, y, INT(width), 1};
        uint8_t* out = &image.pixels[size_t(y) * width * 3];
        if (bgraRow.empty()) {
            CheckDecoding(source->CopyPixels(&row, width * 3, width * 3, out), reading);
        } else {
            CheckDecoding(source->CopyPixels(&row, width * 4, width * 4, bgraRow.data()), reading);
            uint8_t* alpha = image.alpha.empty() ? nullptr : &image.alpha[size_t(y) * width];
            for (size_t x = 0; x < width; ++x) {
                std::memcpy(out + 3 * x, &bgraRow[4 * x], 3);
                if (alpha) alpha[x] = bgraRow[4 * x + 3];
            }
        }
        ReportRows(reading.source.options.progress, int64_t(y) + 1, image.height);
    }
}

// The ICC profile the decoder found, or none.
std::vector<uint8_t> DecodedProfile(const Decoded& decoded) {
    UINT count = 0;
    if (FAILED(decoded.frame.object->GetColorContexts(0, nullptr, &count)) || count != 1) return {};
    Held<IWICColorContext> context;
    if (FAILED(Factory()->CreateColorContext(&context.object))) return {};
    if (FAILED(decoded.frame.object->GetColorContexts(1, &context.object, &count))) return {};
    UINT size = 0;
    if (FAILED(context.object->GetProfileBytes(0, nullptr, &size))) return {};
    std::vector<uint8_t> profile(size);
    if (FAILED(context.object->GetProfileBytes(size, profile.data(), &size))) return {};
    return profile;
}

// Whether the PNG's profile goes out: it must be one for RGB pixels, the one
// kind an output of ours (always RGB) may carry, as libpng drops one that
// does not fit, and one that libpng writes.
bool CarriesProfile(const Decoded& decoded, const std::string& name) {
    const std::vector<uint8_t> profile = DecodedProfile(decoded);
    if (profile.size() < 20 || std::memcmp(&profile[16], "RGB ", 4) != 0) return false;
    if (!IsKnownIncorrectProfile(profile)) return true;
    ImageNotice(name, kDamagedProfile);
    return false;
}

// What an encoding fails with; the caller names the file.
void CheckEncoding(HRESULT result, const char* kind) {
    if (result == E_OUTOFMEMORY) throw std::bad_alloc();
    if (FAILED(result)) throw HostError(std::string("cannot encode the ") + kind + " (" + FailureReason(result) + ")");
}

struct Encoding {
    const GUID& container;
    const char* kind;
    // Whether the format holds the image's alpha channel.
    bool keepsAlpha;
    // Dots per inch to state, or none.
    std::optional<std::pair<double, double>> density;
    // A JPEG's, 1 to 100. Wine's codec takes the option and keeps its own
    // 75, as it ignores every option of the JPEG encoder.
    int quality;
    // A PNG's row filter, asked for when not WICPngFilterUnspecified: the
    // one choice of speed the codec offers, as it sets no deflate level.
    WICPngFilterOption pngFilter;
};

// The image encoded into memory by the container's codec, handed to
// `written` while the memory is held.
template <typename Written>
void Encode(const Image& image, const Encoding& encoding, const ImageProgress& progress, Written written) {
    IWICImagingFactory* factory = Factory();
    if (!factory) throw HostError(kNoFactory);
    const auto check = [&](HRESULT result) { CheckEncoding(result, encoding.kind); };
    Held<IStream> stream;
    check(CreateStreamOnHGlobal(nullptr, TRUE, &stream.object));
    Held<IWICBitmapEncoder> encoder;
    check(factory->CreateEncoder(encoding.container, nullptr, &encoder.object));
    check(encoder.object->Initialize(stream.object, WICBitmapEncoderNoCache));
    Held<IWICBitmapFrameEncode> frame;
    Held<IPropertyBag2> options;
    check(encoder.object->CreateNewFrame(&frame.object, &options.object));
    if (IsEqualGUID(encoding.container, GUID_ContainerFormatJpeg)) {
        PROPBAG2 quality{};
        quality.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
        VARIANT value{};
        value.vt = VT_R4;
        value.fltVal = float(encoding.quality) / 100;
        check(options.object->Write(1, &quality, &value));
    }
    if (encoding.pngFilter != WICPngFilterUnspecified) {
        PROPBAG2 filter{};
        filter.pstrName = const_cast<LPOLESTR>(L"FilterOption");
        VARIANT value{};
        value.vt = VT_UI1;
        value.bVal = BYTE(encoding.pngFilter);
        check(options.object->Write(1, &filter, &value));
    }
    check(frame.object->Initialize(options.object));
    check(frame.object->SetSize(UINT(image.width), UINT(image.height)));
    if (encoding.density) check(frame.object->SetResolution(encoding.density->first, encoding.density->second));
    const bool withAlpha = encoding.keepsAlpha && !image.alpha.empty();
    const WICPixelFormatGUID wanted = withAlpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
    WICPixelFormatGUID format = wanted;
    check(frame.object->SetPixelFormat(&format));
    if (!IsEqualGUID(format, wanted)) check(WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);

    const size_t width = size_t(image.width);
    std::vector<uint8_t> bgraRow(withAlpha ? width * 4 : 0);
    for (size_t y = 0; y < size_t(image.height); ++y) {
        const uint8_t* row = &image.pixels[y * width * 3];
        if (withAlpha) {
            const uint8_t* alpha = &image.alpha[y * width];
            for (size_t x = 0; x < width; ++x) {
                std::memcpy(&bgraRow[4 * x], row + 3 * x, 3);
                bgraRow[4 * x + 3] = alpha[x];
            }
            row = bgraRow.data();
        }
        const UINT stride = UINT(width * (withAlpha ? 4 : 3));
        check(frame.object->WritePixels(1, stride, stride, const_cast<BYTE*>(row)));
        ReportRows(progress, int64_t(y) + 1, image.height);
    }
    check(frame.object->Commit());
    check(encoder.object->Commit());

    HGLOBAL memory = nullptr;
    check(GetHGlobalFromStream(stream.object, &memory));
    STATSTG status{};
    check(stream.object->Stat(&status, STATFLAG_NONAME));
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
    if (!bytes) throw std::bad_alloc();
    struct Unlocked {
        HGLOBAL memory;
        ~Unlocked() { GlobalUnlock(memory); }
    } unlocked{memory};
    written(std::span<const uint8_t>(bytes, size_t(status.cbSize.QuadPart)));
}

// The encoded file with `blocks` written in at `at`.
void WriteWithBlocks(std::FILE* file, std::span<const uint8_t> encoded, size_t at,
                     const std::vector<std::string>& blocks) {
    std::fwrite(encoded.data(), 1, at, file);
    for (const std::string& block : blocks) std::fwrite(block.data(), 1, block.size(), file);
    std::fwrite(encoded.data() + at, 1, encoded.size() - at, file);
}

}  // namespace

Image ReadPng(const ImageSource& source) {
    const std::vector<uint8_t> bytes = ReadChecked(
        source, {kPngSignature, kPngSignatureLength}, "not a PNG image", [&](std::span<const uint8_t> read) {
            const std::optional<DeclaredSize> size = PngDeclaredSize(read, source.name);
            if (size) CheckDeclaredSize(size->width, size->height, source);
            return size.has_value();
        });
    PngOutline outline = OutlinePng(bytes, source.name);
    Image image;
    AllocateImage(image, outline.width, outline.height, outline.alpha, source, kPngMaxSide);
    const Reading reading{source, "PNG", image};
    Decoded decoded;
    Decode(bytes, GUID_ContainerFormatPng, reading, decoded);
    if (outline.bitDepth == 16) ImageNotice(source.name, kReducedSamples);
    CopyRows(decoded, image, reading);
    // The notes in the native build's order: chunks that libpng drops as it
    // reads, then what its writer would refuse.
    for (const std::string& note : outline.damagedNotes) ImageNotice(source.name, note);
    if (!CarriesProfile(decoded, source.name))
        std::erase_if(outline.carried, [](const std::string& chunk) { return chunk.compare(4, 4, "iCCP") == 0; });
    for (const std::string& note : outline.keywordNotes) ImageNotice(source.name, note);
    image.extras.pngChunks = std::move(outline.carried);
    return image;
}

Image ReadJpeg(const ImageSource& source) {
    const std::vector<uint8_t> bytes =
        ReadChecked(source, "\xFF\xD8", "not a JPEG image", [&](std::span<const uint8_t> read) {
            const std::optional<JpegFrame> frame = JpegDeclaredFrame(read);
            if (!frame) return false;
            // A CMYK frame refused before its size, as libjpeg's reader does.
            if (frame->components == 4) ImageFail(source.name, kCmykJpeg);
            CheckDeclaredSize(frame->size.width, frame->size.height, source);
            return true;
        });
    JpegOutline outline = OutlineJpeg(bytes, source.name);
    Image image;
    AllocateImage(image, outline.width, outline.height, false, source);
    const Reading reading{source, "JPEG", image};
    Decoded decoded;
    Decode(bytes, GUID_ContainerFormatJpeg, reading, decoded);
    CopyRows(decoded, image, reading);
    image.extras.iccProfile = std::move(outline.iccProfile);
    image.extras.resolution = outline.density;
    return image;
}

void WritePng(std::FILE* file, const Image& image, PngCompression compression, const ImageProgress& progress) {
    const std::vector<std::string> none;
    const std::vector<std::string>& chunks = image.extras.from == ImageFormat::Png ? image.extras.pngChunks : none;
    // Paeth alone, as the native build filters fast outputs; small ones keep
    // the codec's own choice.
    const Encoding encoding{GUID_ContainerFormatPng, "PNG", true, std::nullopt, 0,
                            compression == PngCompression::Fast ? WICPngFilterPaeth : WICPngFilterUnspecified};
    Encode(image, encoding, progress, [&](std::span<const uint8_t> png) {
        WriteWithBlocks(file, png, chunks.empty() ? png.size() : PngChunksAt(png), chunks);
    });
}

void WriteJpeg(std::FILE* file, const Image& image, int quality, const ImageProgress& progress) {
    CheckJpegSides(image);
    const ImageExtras& extras = image.extras;
    const bool carried = extras.from == ImageFormat::Jpeg;
    Encoding encoding{GUID_ContainerFormatJpeg, "JPEG", false, std::nullopt, quality, WICPngFilterUnspecified};
    if (carried && extras.resolution) {
        // The codec states dots per inch; a density per centimetre becomes
        // the nearest one per inch.
        const double perInch = extras.resolution->unit == 2 ? 2.54 : 1.0;
        const auto inches = [&](uint32_t density) { return std::min(65535.0, std::round(density * perInch)); };
        encoding.density = {inches(extras.resolution->x), inches(extras.resolution->y)};
    }
    const std::vector<std::string> segments = carried ? IccSegments(extras.iccProfile) : std::vector<std::string>{};
    Encode(image, encoding, progress, [&](std::span<const uint8_t> jpeg) {
        WriteWithBlocks(file, jpeg, JpegSegmentsAt(jpeg), segments);
    });
}
