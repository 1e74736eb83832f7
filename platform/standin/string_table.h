// String resources: RT_STRING blocks of sixteen strings each, and their
// conversion to the ANSI code page that LoadStringA hands out.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace standin {

// String `id` of a .res image in the block the loader picks for `language`.
// Nothing when no block holds it or its slot in the chosen block is empty.
std::optional<std::u16string> FindString(std::span<const uint8_t> resources, uint32_t id,
                                         uint16_t language);

// The ANSI code page of a resource language: 932 for Japanese, else 1252.
int AnsiCodePage(uint16_t language);

// `text` in the code page, at most `maxBytes` long, never ending in half a
// double-byte character. Characters the code page lacks become '?'.
std::string AnsiText(std::u16string_view text, int codePage, size_t maxBytes);

}  // namespace standin
