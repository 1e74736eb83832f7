// Little-endian reading over resource bytes, shared by the .res and dialog
// template readers. Every read checks the bounds and throws
// ResourceFormatError, so damaged bytes are reported, never read past.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/standin/res_file.h"

namespace standin {

struct ByteReader {
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

inline void Require(const ByteReader& reader, size_t count, const char* what) {
    if (reader.bytes.size() - reader.at < count)
        throw ResourceFormatError(std::string(what) + " runs past the end at byte " +
                                  std::to_string(reader.at));
}

inline uint8_t ReadU8(ByteReader& reader, const char* what) {
    Require(reader, 1, what);
    return reader.bytes[reader.at++];
}

inline uint16_t ReadU16(ByteReader& reader, const char* what) {
    Require(reader, 2, what);
    const uint16_t value = uint16_t(reader.bytes[reader.at] | reader.bytes[reader.at + 1] << 8);
    reader.at += 2;
    return value;
}

inline uint32_t ReadU32(ByteReader& reader, const char* what) {
    const uint32_t low = ReadU16(reader, what);
    return low | uint32_t(ReadU16(reader, what)) << 16;
}

// A zero-terminated UTF-16 string; the terminator is consumed.
inline std::u16string ReadText(ByteReader& reader, const char* what) {
    std::u16string text;
    for (char16_t c; (c = char16_t(ReadU16(reader, what))) != 0;) text.push_back(c);
    return text;
}

// Skips to the next multiple of four, counted from the start of the bytes.
inline void AlignToDword(ByteReader& reader, const char* what) {
    const size_t padding = (4 - reader.at % 4) % 4;
    Require(reader, padding, what);
    reader.at += padding;
}

// The name-or-ordinal field: 0xFFFF and an ordinal, or a string.
inline ResourceName ReadResourceName(ByteReader& reader, const char* what) {
    Require(reader, 2, what);
    if (reader.bytes[reader.at] == 0xFF && reader.bytes[reader.at + 1] == 0xFF) {
        reader.at += 2;
        return OrdinalName(ReadU16(reader, what));
    }
    return TextName(ReadText(reader, what));
}

}  // namespace standin
