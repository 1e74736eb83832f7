// Reads a version resource (VS_VERSIONINFO): its fixed part, the string
// tables by language and code page, and the translations it lists.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace pe {

struct VersionInfo {
    uint32_t signature = 0;
    uint32_t fileVersionMs = 0, fileVersionLs = 0;
    uint32_t productVersionMs = 0, productVersionLs = 0;
    uint32_t fileOs = 0;
    uint32_t fileType = 0;
    // "040904B0" → FileDescription → text (UTF-8).
    std::map<std::string, std::map<std::string, std::string>> strings;
    // Language and code page pairs.
    std::vector<uint16_t> translations;
};

inline constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BD;
inline constexpr uint32_t kFileTypeProgram = 1;
inline constexpr uint32_t kFileTypeDll = 2;

// Throws FormatError when the bytes are not a well-formed version resource.
VersionInfo ParseVersionInfo(std::span<const uint8_t> bytes);

}  // namespace pe
