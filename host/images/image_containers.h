// What the Windows build reads from PNG and JPEG files itself: the declared
// size, so that the pixel budget is checked before the system's decoder
// allocates anything, and the chunks and segments that the system's codecs
// do not carry. Chunks and segments are walked, never decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/images/image_file.h"

struct DeclaredSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The size a PNG's header declares, or none while `bytes`, from the
// signature on, are too few to hold it; fails as OutlinePng does when the
// first chunk is no IHDR.
std::optional<DeclaredSize> PngDeclaredSize(std::span<const uint8_t> bytes, const std::string& name);

struct PngOutline {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    // An alpha channel, or a tRNS chunk that makes one.
    bool alpha = false;
    // iCCP, pHYs, tEXt, zTXt and iTXt chunks, whole, in file order; those
    // that libpng drops (a failing CRC, a damaged structure, a resolution
    // out of place) are left out, and texts whose keyword is not carried,
    // each with a note.
    std::vector<std::string> carried;
    std::vector<std::string> damagedNotes;
    std::vector<std::string> keywordNotes;
    // Whether libpng would write the carried profile's name.
    bool profileNameWritten = true;
};

// The header and carried chunks of a PNG whose signature was checked;
// fails with "cannot decode the PNG (reason)", as the native build does, when there
// is no header, a chunk type is no name, a critical chunk fails its CRC or
// the file ends before IEND.
PngOutline OutlinePng(std::span<const uint8_t> bytes, const std::string& name);

// The profiles that libpng reads but refuses to write, so that the native
// build leaves them out; the Windows build leaves them out too.
bool IsKnownIncorrectProfile(std::span<const uint8_t> profile);

// Where chunks go in an encoded PNG: before its first IDAT.
size_t PngChunksAt(std::span<const uint8_t> png);

struct JpegOutline {
    uint32_t width = 0;
    uint32_t height = 0;
    int components = 0;
    // A physical density of the JFIF header (unit 1 or 2, both densities set).
    std::optional<ImageResolution> density;
    // The ICC_PROFILE segments joined, when they form one whole profile.
    std::vector<uint8_t> iccProfile;
};

struct JpegFrame {
    DeclaredSize size;
    int components = 0;
};

// The first frame header among the segments that `bytes`, from SOI on,
// hold whole, or none.
std::optional<JpegFrame> JpegDeclaredFrame(std::span<const uint8_t> bytes);

// The frame header, density and profile of a JPEG whose SOI was checked;
// fails with "cannot decode the JPEG (reason)" when no frame header comes
// before the image data.
JpegOutline OutlineJpeg(std::span<const uint8_t> bytes, const std::string& name);

// The profile as APP2 ICC_PROFILE segments, as libjpeg writes them.
std::vector<std::string> IccSegments(const std::vector<uint8_t>& profile);

// Where segments go in an encoded JPEG: after SOI and its JFIF APP0.
size_t JpegSegmentsAt(std::span<const uint8_t> jpeg);
