/*
 * Turns a string ID into bytes of an ANSI code page. LoadStringA takes the language from the
 * environment, has FindString walk the block to the string's slot, and passes the UTF-16 text to
 * AnsiText, which converts one character at a time so that it can stop before one that does not
 * fit. The language asked for sets the code page even when the block found is in another language.
 * AnsiText and the resource lookup may throw; LoadStringA turns that into an empty string.
 */
#include "platform/standin/string_table.h"

#include <iconv.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/standin/byte_reader.h"
#include "platform/standin/res_file.h"
#include "platform/standin/standin.h"

namespace standin {

constexpr uint32_t kStringsPerBlock = 16;

std::optional<std::u16string> FindString(std::span<const uint8_t> resources, uint32_t id,
                                         uint16_t language) {
    // IDs count by their low 16 bits. Blocks are numbered from 1: ID 37 is slot 5 of block 3.
    const uint16_t stringId = uint16_t(id);
    const auto block =
        FindResourceData(resources, OrdinalName(kResourceTypeString),
                         OrdinalName(uint16_t(stringId / kStringsPerBlock + 1)), language);
    if (!block) return std::nullopt;
    ByteReader reader{*block};
    // Slots have no fixed size, so the ones before must be stepped over by their lengths; the loop
    // ends by slot 15 at the latest.
    for (uint32_t slot = 0;; ++slot) {
        const uint16_t length = ReadU16(reader, "string length");
        Require(reader, size_t(length) * 2, "string");
        if (slot == stringId % kStringsPerBlock) {
            if (length == 0) return std::nullopt;
            std::u16string text(length, u'\0');
            for (char16_t& c : text) c = char16_t(ReadU16(reader, "string"));
            return text;
        }
        reader.at += size_t(length) * 2;
    }
}

int AnsiCodePage(uint16_t language) { return language == kLanguageJapanese ? 932 : 1252; }

// The bytes of one character (one UTF-16 unit or a surrogate pair), or
// nothing when the code page cannot show it.
static std::optional<std::string> EncodeCharacter(iconv_t converter, std::u16string_view unit) {
    // Low byte first by hand, to match UTF-16LE on any host: U+3042 becomes 42 30.
    char in[4];
    for (size_t i = 0; i < unit.size(); ++i) {
        in[2 * i] = char(unit[i] & 0xFF);
        in[2 * i + 1] = char(unit[i] >> 8);
    }
    char out[8];
    char* inAt = in;
    char* outAt = out;
    size_t inLeft = unit.size() * 2;
    size_t outLeft = sizeof out;
    if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == size_t(-1)) {
        // Resets the converter, so that the failed character leaves no state for the next.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        return std::nullopt;
    }
    return std::string(out, outAt);
}

static bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
static bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::string AnsiText(std::u16string_view text, int codePage, size_t maxBytes) {
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open(name.c_str(), "UTF-16LE");
    if (converter == iconv_t(-1)) throw std::runtime_error("no converter to " + name);
    std::string ansi;
    for (size_t i = 0; i < text.size();) {
        // A pair goes in whole and so yields at most one '?'; a lone surrogate goes by itself.
        const size_t units = IsHighSurrogate(text[i]) && i + 1 < text.size() &&
                                     IsLowSurrogate(text[i + 1])
                                 ? 2
                                 : 1;
        const std::string bytes = EncodeCharacter(converter, text.substr(i, units)).value_or("?");
        // With `maxBytes` 3, two double-byte characters give 2 bytes, not half of the second.
        if (ansi.size() + bytes.size() > maxBytes) break;
        ansi += bytes;
        i += units;
    }
    iconv_close(converter);
    return ansi;
}

// The first of these that is set decides, as it does for a program's messages.
uint16_t ResourceLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty value counts as unset; LC_ALL=C hides a Japanese LANG.
        if (!value || !*value) continue;
        return std::strncmp(value, "ja", 2) == 0 ? kLanguageJapanese : kLanguageEnglish;
    }
    return kLanguageEnglish;
}

}  // namespace standin

extern "C" int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax) {
    if (!buffer || bufferMax <= 0) return 0;
    const uint16_t language = standin::ResourceLanguage();
    std::string ansi;
    try {
        const auto text = standin::FindString(standin::ModuleResources(instance), id, language);
        // One byte is kept for the terminator: a `bufferMax` of 1 yields an empty string.
        if (text) ansi = standin::AnsiText(*text, standin::AnsiCodePage(language), size_t(bufferMax) - 1);
    } catch (const std::exception&) {
        // Damaged resources or no converter: the string is as good as missing.
    }
    std::memcpy(buffer, ansi.data(), ansi.size());
    buffer[ansi.size()] = 0;
    return int(ansi.size());
}
