// PNG and JPEG on the Windows build, through the system's own codecs
// (Windows Imaging Component). The file is read whole at its real size; its
// declared size is read from the file itself and checked against the budget
// as soon as the header is in, before the rest is read and before the
// decoder sees it. Rows go out of the decoder and into the encoder one row
// rectangle at a time; what a codec holds inside is its own (Wine's decode
// the whole frame as they start), and the encoded file is held in memory
// until the container's blocks go in.
// The system's codecs carry a JPEG's density; what they do not (under Wine
// they neither read nor write profiles or texts) goes in at the container
// level: a PNG's ancillary chunks as the input held them, a JPEG's profile
// as APP2 segments.
#include <windows.h>
#include <wincodec.h>

#include <cmath>
#include <cstring>
#include <functional>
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

// One file being read: its name, its kind and its declared size.
struct Reading {
    std::string name;
    const char* kind;
    int64_t width;
    int64_t height;
};

// What a reading fails with.
void CheckDecoding(HRESULT result, const Reading& reading) {
    if (result == E_OUTOFMEMORY) throw ImageTooLarge(reading.width, reading.height);
    if (!FAILED(result)) return;
    // The codec's plain failure on a file whose header was read: what a
    // file cut short gets under Wine.
    const std::string reason = result == E_FAIL ? "damaged or cut-short image data" : FailureReason(result);
    ImageFail(reading.name, std::string("cannot decode the ") + reading.kind + " (" + reason + ")");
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
    if (!factory) ImageFail(reading.name, kNoFactory);
    CheckDecoding(factory->CreateStream(&decoded.stream.object), reading);
    CheckDecoding(decoded.stream.object->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size())),
                  reading);
    CheckDecoding(factory->CreateDecoder(container, nullptr, &decoded.decoder.object), reading);
    CheckDecoding(decoded.decoder.object->Initialize(decoded.stream.object, WICDecodeMetadataCacheOnDemand),
                  reading);
    CheckDecoding(decoded.decoder.object->GetFrame(0, &decoded.frame.object), reading);
    UINT width = 0, height = 0;
    CheckDecoding(decoded.frame.object->GetSize(&width, &height), reading);
    if (int64_t(width) != reading.width || int64_t(height) != reading.height)
        ImageFail(reading.name, std::string("cannot decode the ") + reading.kind +
                                           " (the decoder's size differs from the header's)");
}

// The frame's rows, each copied from the codec by a row rectangle: straight
// when it gives blue, green, red; otherwise through its converter to blue,
// green, red, alpha, with alpha kept when the image has it.
struct FrameRows {
    Held<IWICFormatConverter> converter;
    IWICBitmapSource* source = nullptr;
    std::vector<uint8_t> bgraRow;
    UINT width = 0;
};

void StartFrameRows(const Decoded& decoded, bool withAlpha, const Reading& reading, FrameRows& rows) {
    rows.width = UINT(reading.width);
    WICPixelFormatGUID format{};
    CheckDecoding(decoded.frame.object->GetPixelFormat(&format), reading);
    rows.source = decoded.frame.object;
    if (!withAlpha && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return;
    CheckDecoding(Factory()->CreateFormatConverter(&rows.converter.object), reading);
    CheckDecoding(rows.converter.object->Initialize(decoded.frame.object, GUID_WICPixelFormat32bppBGRA,
                                                    WICBitmapDitherTypeNone, nullptr, 0, WICBitmapPaletteTypeCustom),
                  reading);
    rows.source = rows.converter.object;
    rows.bgraRow.resize(size_t(rows.width) * 4);
}

void CopyFrameRow(FrameRows& rows, INT y, uint8_t* out, uint8_t* alpha, const Reading& reading) {
    const UINT width = rows.width;
    const WICRect row{0, y, INT(width), 1};
    if (rows.bgraRow.empty()) {
        CheckDecoding(rows.source->CopyPixels(&row, width * 3, width * 3, out), reading);
        return;
    }
    CheckDecoding(rows.source->CopyPixels(&row, width * 4, width * 4, rows.bgraRow.data()), reading);
    for (size_t x = 0; x < width; ++x) {
        std::memcpy(out + 3 * x, &rows.bgraRow[4 * x], 3);
        if (alpha) alpha[x] = rows.bgraRow[4 * x + 3];
    }
}

// A frame decoded from the file's bytes, held while its rows are copied out.
struct WicReader : FormatRowReader {
    std::vector<uint8_t> bytes;
    Reading reading;
    Decoded decoded;
    FrameRows rows;
    INT next = 0;

    WicReader(std::vector<uint8_t> file, Reading read) : bytes(std::move(file)), reading(std::move(read)) {}

    void ReadRow(uint8_t* pixels, uint8_t* alpha) override { CopyFrameRow(rows, next++, pixels, alpha, reading); }
};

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
// does not fit, and one that libpng writes, by a name that it writes.
bool CarriesProfile(const Decoded& decoded, bool nameWritten, const std::string& name) {
    const std::vector<uint8_t> profile = DecodedProfile(decoded);
    if (profile.size() < 20 || std::memcmp(&profile[16], "RGB ", 4) != 0) return false;
    if (nameWritten && !IsKnownIncorrectProfile(profile)) return true;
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

// The image encoded into memory by the container's codec a row at a time;
// once it is committed, `write` puts the encoded file out.
struct WicWriter : FormatRowWriter {
    const char* kind;
    bool withAlpha = false;
    size_t width = 0;
    Held<IStream> stream;
    Held<IWICBitmapEncoder> encoder;
    Held<IWICBitmapFrameEncode> frame;
    Held<IPropertyBag2> options;
    std::vector<uint8_t> bgraRow;
    std::function<void(std::span<const uint8_t>)> write;

    void Check(HRESULT result) const { CheckEncoding(result, kind); }

    void WriteRow(int32_t, const uint8_t* pixels, const uint8_t* alpha) override {
        const uint8_t* row = pixels;
        if (withAlpha) {
            for (size_t x = 0; x < width; ++x) {
                std::memcpy(&bgraRow[4 * x], pixels + 3 * x, 3);
                bgraRow[4 * x + 3] = alpha[x];
            }
            row = bgraRow.data();
        }
        const UINT stride = UINT(width * (withAlpha ? 4 : 3));
        Check(frame.object->WritePixels(1, stride, stride, const_cast<BYTE*>(row)));
    }

    void Finish() override {
        Check(frame.object->Commit());
        Check(encoder.object->Commit());
        HGLOBAL memory = nullptr;
        Check(GetHGlobalFromStream(stream.object, &memory));
        STATSTG status{};
        Check(stream.object->Stat(&status, STATFLAG_NONAME));
        const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
        if (!bytes) throw std::bad_alloc();
        struct Unlocked {
            HGLOBAL memory;
            ~Unlocked() { GlobalUnlock(memory); }
        } unlocked{memory};
        write(std::span<const uint8_t>(bytes, size_t(status.cbSize.QuadPart)));
    }
};

std::unique_ptr<FormatRowWriter> StartEncoding(const ImageLayout& layout, const Encoding& encoding,
                                               std::function<void(std::span<const uint8_t>)> write) {
    IWICImagingFactory* factory = Factory();
    if (!factory) throw HostError(kNoFactory);
    auto writer = std::make_unique<WicWriter>();
    writer->kind = encoding.kind;
    writer->write = std::move(write);
    WicWriter& w = *writer;
    w.Check(CreateStreamOnHGlobal(nullptr, TRUE, &w.stream.object));
    w.Check(factory->CreateEncoder(encoding.container, nullptr, &w.encoder.object));
    w.Check(w.encoder.object->Initialize(w.stream.object, WICBitmapEncoderNoCache));
    w.Check(w.encoder.object->CreateNewFrame(&w.frame.object, &w.options.object));
    if (IsEqualGUID(encoding.container, GUID_ContainerFormatJpeg)) {
        PROPBAG2 quality{};
        quality.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
        VARIANT value{};
        value.vt = VT_R4;
        value.fltVal = float(encoding.quality) / 100;
        w.Check(w.options.object->Write(1, &quality, &value));
    }
    if (encoding.pngFilter != WICPngFilterUnspecified) {
        PROPBAG2 filter{};
        filter.pstrName = const_cast<LPOLESTR>(L"FilterOption");
        VARIANT value{};
        value.vt = VT_UI1;
        value.bVal = BYTE(encoding.pngFilter);
        w.Check(w.options.object->Write(1, &filter, &value));
    }
    w.Check(w.frame.object->Initialize(w.options.object));
    w.Check(w.frame.object->SetSize(UINT(layout.width), UINT(layout.height)));
    if (encoding.density) w.Check(w.frame.object->SetResolution(encoding.density->first, encoding.density->second));
    w.withAlpha = encoding.keepsAlpha && layout.alpha;
    const WICPixelFormatGUID wanted = w.withAlpha ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
    WICPixelFormatGUID format = wanted;
    w.Check(w.frame.object->SetPixelFormat(&format));
    if (!IsEqualGUID(format, wanted)) w.Check(WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT);
    w.width = size_t(layout.width);
    w.bgraRow.resize(w.withAlpha ? w.width * 4 : 0);
    return writer;
}

// The encoded file with `blocks` written in at `at`.
void WriteWithBlocks(std::FILE* file, std::span<const uint8_t> encoded, size_t at,
                     const std::vector<std::string>& blocks) {
    std::fwrite(encoded.data(), 1, at, file);
    for (const std::string& block : blocks) std::fwrite(block.data(), 1, block.size(), file);
    std::fwrite(encoded.data() + at, 1, encoded.size() - at, file);
}

}  // namespace

OpenedRows OpenPngRows(const ImageSource& source) {
    std::vector<uint8_t> bytes = ReadChecked(
        source, {kPngSignature, kPngSignatureLength}, "not a PNG image", [&](std::span<const uint8_t> read) {
            const std::optional<DeclaredSize> size = PngDeclaredSize(read, source.name);
            if (size) CheckDeclaredSize(size->width, size->height, source);
            return size.has_value();
        });
    PngOutline outline = OutlinePng(bytes, source.name);
    CheckDeclaredSize(outline.width, outline.height, source, kPngMaxSide);
    auto reader = std::make_unique<WicReader>(std::move(bytes),
                                              Reading{source.name, "PNG", outline.width, outline.height});
    Decode(reader->bytes, GUID_ContainerFormatPng, reader->reading, reader->decoded);
    if (outline.bitDepth == 16) ImageNotice(source.name, kReducedSamples);
    StartFrameRows(reader->decoded, outline.alpha, reader->reading, reader->rows);
    // The notes in the native build's order: chunks that libpng drops as it
    // reads, then what its writer would refuse.
    for (const std::string& note : outline.damagedNotes) ImageNotice(source.name, note);
    if (!CarriesProfile(reader->decoded, outline.profileNameWritten, source.name))
        std::erase_if(outline.carried, [](const std::string& chunk) { return chunk.compare(4, 4, "iCCP") == 0; });
    for (const std::string& note : outline.keywordNotes) ImageNotice(source.name, note);
    OpenedRows opened;
    opened.layout.width = int32_t(outline.width);
    opened.layout.height = int32_t(outline.height);
    opened.layout.alpha = outline.alpha;
    opened.layout.extras.pngChunks = std::move(outline.carried);
    opened.reader = std::move(reader);
    return opened;
}

OpenedRows OpenJpegRows(const ImageSource& source) {
    std::vector<uint8_t> bytes =
        ReadChecked(source, "\xFF\xD8", "not a JPEG image", [&](std::span<const uint8_t> read) {
            const std::optional<JpegFrame> frame = JpegDeclaredFrame(read);
            if (!frame) return false;
            // A CMYK frame refused before its size, as libjpeg's reader does.
            if (frame->components == 4) ImageFail(source.name, kCmykJpeg);
            CheckDeclaredSize(frame->size.width, frame->size.height, source);
            return true;
        });
    JpegOutline outline = OutlineJpeg(bytes, source.name);
    CheckDeclaredSize(outline.width, outline.height, source);
    auto reader = std::make_unique<WicReader>(std::move(bytes),
                                              Reading{source.name, "JPEG", outline.width, outline.height});
    Decode(reader->bytes, GUID_ContainerFormatJpeg, reader->reading, reader->decoded);
    StartFrameRows(reader->decoded, false, reader->reading, reader->rows);
    OpenedRows opened;
    opened.layout.width = int32_t(outline.width);
    opened.layout.height = int32_t(outline.height);
    opened.layout.extras.iccProfile = std::move(outline.iccProfile);
    opened.layout.extras.resolution = outline.density;
    opened.reader = std::move(reader);
    return opened;
}

std::unique_ptr<FormatRowWriter> CreatePngRows(std::FILE* file, const ImageLayout& layout,
                                               PngCompression compression) {
    std::vector<std::string> chunks = layout.extras.from == ImageFormat::Png ? layout.extras.pngChunks
                                                                              : std::vector<std::string>{};
    // Paeth alone, as the native build filters fast outputs; small ones keep
    // the codec's own choice.
    const Encoding encoding{GUID_ContainerFormatPng, "PNG", true, std::nullopt, 0,
                            compression == PngCompression::Fast ? WICPngFilterPaeth : WICPngFilterUnspecified};
    return StartEncoding(layout, encoding, [file, chunks = std::move(chunks)](std::span<const uint8_t> png) {
        WriteWithBlocks(file, png, chunks.empty() ? png.size() : PngChunksAt(png), chunks);
    });
}

std::unique_ptr<FormatRowWriter> CreateJpegRows(std::FILE* file, const ImageLayout& layout, int quality) {
    CheckJpegSides(layout);
    const ImageExtras& extras = layout.extras;
    const bool carried = extras.from == ImageFormat::Jpeg;
    Encoding encoding{GUID_ContainerFormatJpeg, "JPEG", false, std::nullopt, quality, WICPngFilterUnspecified};
    if (carried && extras.resolution) {
        // The codec states dots per inch; a density per centimetre becomes
        // the nearest one per inch.
        const double perInch = extras.resolution->unit == 2 ? 2.54 : 1.0;
        const auto inches = [&](uint32_t density) { return std::min(65535.0, std::round(density * perInch)); };
        encoding.density = {inches(extras.resolution->x), inches(extras.resolution->y)};
    }
    std::vector<std::string> segments = carried ? IccSegments(extras.iccProfile) : std::vector<std::string>{};
    return StartEncoding(layout, encoding, [file, segments = std::move(segments)](std::span<const uint8_t> jpeg) {
        WriteWithBlocks(file, jpeg, JpegSegmentsAt(jpeg), segments);
    });
}
