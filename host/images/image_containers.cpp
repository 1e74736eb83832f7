#include "host/images/image_containers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "host/images/image_codecs.h"

namespace {

uint32_t Be32(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}
uint32_t Be16(const uint8_t* at) { return uint32_t(at[0]) << 8 | at[1]; }

uint32_t Crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsTextChunk(const uint8_t* type) {
    for (const char* text : {"tEXt", "zTXt", "iTXt"})
        if (std::memcmp(type, text, 4) == 0) return true;
    return false;
}

// Whether a zlib stream starts as one: deflate, and the check bits that an
// inflater tests first.
bool IsZlibStart(std::span<const uint8_t> stream) {
    return stream.size() >= 2 && (stream[0] & 0x0F) == 8 && (uint32_t(stream[0]) << 8 | stream[1]) % 31 == 0;
}

// The bytes after the first NUL, or none when there is no NUL.
std::optional<std::span<const uint8_t>> AfterNul(std::span<const uint8_t> data) {
    const auto* nul = static_cast<const uint8_t*>(std::memchr(data.data(), 0, data.size()));
    if (!nul) return std::nullopt;
    return data.subspan(size_t(nul - data.data()) + 1);
}

// Whether libpng reads a carried chunk whole, as far as its structure
// shows: a resolution of nine bytes; a compressed text with a keyword of 1
// to 79 bytes, every field before its text, a compression that libpng
// knows and a stream that starts as one. A stream damaged further in is
// not seen here: libpng drops it, the Windows build carries it.
bool IsWhole(std::string_view type, std::span<const uint8_t> data) {
    if (type == "pHYs") return data.size() == 9;
    if (type != "zTXt" && type != "iTXt") return true;
    auto rest = AfterNul(data);
    if (!rest || rest->data() == data.data() + 1 || rest->data() > data.data() + 80) return false;
    if (type == "zTXt") return !rest->empty() && (*rest)[0] == 0 && IsZlibStart(rest->subspan(1));
    if (rest->size() < 2) return false;
    const uint8_t compressed = (*rest)[0], method = (*rest)[1];
    if (compressed > 1 || (compressed == 1 && method != 0)) return false;
    // The language and the translated keyword.
    rest = AfterNul(rest->subspan(2));
    if (rest) rest = AfterNul(*rest);
    return rest && (compressed == 0 || IsZlibStart(*rest));
}

// Calls `visit(type, data, length, at)` for each chunk after the signature
// up to IEND, or until `visit` says stop; whether IEND was reached whole.
template <typename Visit>
bool WalkPngChunks(std::span<const uint8_t> bytes, Visit visit) {
    size_t at = 8;
    while (bytes.size() - at >= 12) {
        const uint32_t length = Be32(&bytes[at]);
        if (length > bytes.size() - at - 12) return false;
        const uint8_t* type = &bytes[at + 4];
        if (!visit(type, type + 4, length, at)) return false;
        if (std::memcmp(type, "IEND", 4) == 0) return true;
        at += 12 + size_t(length);
    }
    return false;
}

}  // namespace

namespace {

// The signature, then the IHDR chunk's length, type and 13 bytes of data.
constexpr size_t kIhdrAt = kPngSignatureLength + 8;
constexpr size_t kIhdrEnd = kIhdrAt + 13;

void CheckIhdrFirst(std::span<const uint8_t> bytes, const std::string& name) {
    if (bytes.size() < kIhdrEnd || Be32(&bytes[kPngSignatureLength]) != 13 ||
        std::memcmp(&bytes[kPngSignatureLength + 4], "IHDR", 4) != 0)
        ImageFail(name, "cannot decode the PNG (no IHDR chunk first)");
}

}  // namespace

std::optional<DeclaredSize> PngDeclaredSize(std::span<const uint8_t> bytes, const std::string& name) {
    if (bytes.size() < kIhdrEnd) return std::nullopt;
    CheckIhdrFirst(bytes, name);
    return DeclaredSize{Be32(&bytes[kIhdrAt]), Be32(&bytes[kIhdrAt + 4])};
}

PngOutline OutlinePng(std::span<const uint8_t> bytes, const std::string& name) {
    CheckIhdrFirst(bytes, name);
    PngOutline outline;
    const uint8_t* ihdr = &bytes[kIhdrAt];
    outline.width = Be32(ihdr);
    outline.height = Be32(ihdr + 4);
    outline.bitDepth = ihdr[8];
    outline.alpha = (ihdr[9] & 4) != 0;
    // libpng takes one resolution, before the image data.
    bool afterImageData = false, resolutionCarried = false;
    const auto visit = [&](const uint8_t* type, const uint8_t* data, uint32_t length, size_t at) {
        const std::string typeName(type, type + 4);
        if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3]))
            ImageFail(name, "cannot decode the PNG (" + typeName + ": invalid chunk type)");
        const bool crcFails = Crc32(type, 4 + size_t(length)) != Be32(data + length);
        // A critical chunk (upper-case first letter) that fails its CRC
        // ends libpng's reading; Windows' codec would take it.
        if (crcFails && type[0] < 'a') ImageFail(name, "cannot decode the PNG (" + typeName + ": CRC error)");
        if (std::memcmp(type, "tRNS", 4) == 0) outline.alpha = true;
        if (std::memcmp(type, "IDAT", 4) == 0) afterImageData = true;
        if (!IsCarriedPngChunk(typeName)) return true;
        const bool resolution = typeName == "pHYs";
        if (crcFails || !IsWhole(typeName, {data, length}) ||
            (resolution && (afterImageData || resolutionCarried))) {
            outline.damagedNotes.push_back(DamagedChunkNote(typeName));
            return true;
        }
        const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, length));
        const std::string_view keyword(reinterpret_cast<const char*>(data), size_t((end ? end : data + length) - data));
        if (IsTextChunk(type) && !IsCarriedKeyword(keyword)) {
            outline.keywordNotes.push_back(DamagedKeywordNote(keyword));
            return true;
        }
        if (typeName == "iCCP") outline.profileNameWritten = IsWrittenProfileName(keyword);
        resolutionCarried |= resolution;
        outline.carried.emplace_back(&bytes[at], &bytes[at] + 12 + size_t(length));
        return true;
    };
    if (!WalkPngChunks(bytes, visit)) ImageFail(name, std::string("cannot decode the PNG (") + kPngEndsEarly + ")");
    return outline;
}

bool IsKnownIncorrectProfile(std::span<const uint8_t> profile) {
    // Length and CRC-32 of an old sRGB profile, with the perceptual and the
    // relative intent, as libpng knows them.
    static const std::pair<size_t, uint32_t> kKnownIncorrect[] = {{3144, 0x182EA552u}, {3144, 0xF29E526Du}};
    for (const auto& [size, crc] : kKnownIncorrect)
        if (profile.size() == size && Crc32(profile.data(), profile.size()) == crc) return true;
    return false;
}

size_t PngChunksAt(std::span<const uint8_t> png) {
    size_t found = png.size();
    WalkPngChunks(png, [&](const uint8_t* type, const uint8_t*, uint32_t, size_t at) {
        if (std::memcmp(type, "IDAT", 4) != 0) return true;
        found = at;
        return false;
    });
    return found;
}

namespace {

const char kIccTag[] = "ICC_PROFILE";  // and its NUL: 12 bytes
constexpr size_t kIccTagLength = sizeof kIccTag;
// The longest segment's payload after the tag, sequence number and count.
constexpr size_t kIccBytesPerSegment = 65533 - kIccTagLength - 2;

// Calls `visit(marker, data, length, end)` for each marker segment after
// SOI up to the first scan or EOI; stray bytes between segments are
// skipped, as libjpeg skips them.
template <typename Visit>
void WalkJpegSegments(std::span<const uint8_t> bytes, Visit visit) {
    size_t at = 2;
    while (at < bytes.size()) {
        if (bytes[at] != 0xFF) {
            ++at;
            continue;
        }
        while (at < bytes.size() && bytes[at] == 0xFF) ++at;
        if (at >= bytes.size()) return;
        const uint8_t marker = bytes[at++];
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (marker == 0xD9 || marker == 0xDA || bytes.size() - at < 2) return;
        const size_t length = Be16(&bytes[at]);
        if (length < 2 || length > bytes.size() - at) return;
        visit(marker, &bytes[at + 2], length - 2, at + length);
        at += length;
    }
}

bool IsFrameHeader(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The profile when every segment agrees on the count and each number from
// 1 to it comes once, as libjpeg's jpeg_read_icc_profile asks.
std::vector<uint8_t> JoinedProfile(const std::vector<std::pair<const uint8_t*, size_t>>& segments) {
    if (segments.empty()) return {};
    const uint8_t count = segments[0].first[kIccTagLength + 1];
    std::vector<const std::pair<const uint8_t*, size_t>*> bySequence(size_t(count) + 1, nullptr);
    for (const auto& segment : segments) {
        const uint8_t sequence = segment.first[kIccTagLength];
        if (segment.first[kIccTagLength + 1] != count || sequence == 0 || sequence > count ||
            bySequence[sequence])
            return {};
        bySequence[sequence] = &segment;
    }
    std::vector<uint8_t> profile;
    for (size_t sequence = 1; sequence <= count; ++sequence) {
        if (!bySequence[sequence]) return {};
        const uint8_t* data = bySequence[sequence]->first + kIccTagLength + 2;
        profile.insert(profile.end(), data, data + bySequence[sequence]->second - kIccTagLength - 2);
    }
    return profile;
}

}  // namespace

std::optional<JpegFrame> JpegDeclaredFrame(std::span<const uint8_t> bytes) {
    std::optional<JpegFrame> frame;
    WalkJpegSegments(bytes, [&](uint8_t marker, const uint8_t* data, size_t length, size_t) {
        if (IsFrameHeader(marker) && !frame && length >= 6)
            frame = JpegFrame{{Be16(data + 3), Be16(data + 1)}, data[5]};
    });
    return frame;
}

JpegOutline OutlineJpeg(std::span<const uint8_t> bytes, const std::string& name) {
    const std::optional<JpegFrame> frame = JpegDeclaredFrame(bytes);
    if (!frame) ImageFail(name, "cannot decode the JPEG (no frame header before the image data)");
    JpegOutline outline;
    outline.width = frame->size.width;
    outline.height = frame->size.height;
    outline.components = frame->components;
    bool jfif = false;
    std::vector<std::pair<const uint8_t*, size_t>> iccSegments;
    WalkJpegSegments(bytes, [&](uint8_t marker, const uint8_t* data, size_t length, size_t) {
        if (marker == 0xE0 && !jfif && length >= 14 && std::memcmp(data, "JFIF", 5) == 0) {
            jfif = true;
            const uint8_t unit = data[7];
            const uint32_t x = Be16(data + 8), y = Be16(data + 10);
            if (unit != 0 && x && y) outline.density = ImageResolution{unit, x, y};
        } else if (marker == 0xE2 && length > kIccTagLength + 2 && std::memcmp(data, kIccTag, kIccTagLength) == 0) {
            iccSegments.emplace_back(data, length);
        }
    });
    outline.iccProfile = JoinedProfile(iccSegments);
    return outline;
}

std::vector<std::string> IccSegments(const std::vector<uint8_t>& profile) {
    std::vector<std::string> segments;
    const size_t count = (profile.size() + kIccBytesPerSegment - 1) / kIccBytesPerSegment;
    for (size_t i = 0; i < count; ++i) {
        const size_t start = i * kIccBytesPerSegment;
        const size_t length = std::min(kIccBytesPerSegment, profile.size() - start);
        const size_t segmentLength = 2 + kIccTagLength + 2 + length;
        std::string segment = {char(0xFF), char(0xE2), char(segmentLength >> 8), char(segmentLength & 0xFF)};
        segment.append(kIccTag, kIccTagLength);
        segment += char(i + 1);
        segment += char(count);
        segment.append(reinterpret_cast<const char*>(&profile[start]), length);
        segments.push_back(std::move(segment));
    }
    return segments;
}

size_t JpegSegmentsAt(std::span<const uint8_t> jpeg) {
    size_t at = 2;
    if (jpeg.size() >= 6 && jpeg[2] == 0xFF && jpeg[3] == 0xE0) at = std::min(jpeg.size(), 4 + size_t(Be16(&jpeg[4])));
    return at;
}
