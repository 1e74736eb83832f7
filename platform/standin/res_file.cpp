/*
 * Walks a .res image entry by entry and picks one resource by type, name and language.
 * ListResources moves one ByteReader through the bytes with ReadEntry, and FindResourceData lists
 * the whole image again for each lookup, so a header with a wrong size makes every lookup throw,
 * even for a resource that lies before it. Entry data are views, so the caller's bytes must
 * outlive each entry and result.
 */
#include "platform/standin/res_file.h"

#include "platform/standin/byte_reader.h"

namespace standin {

ResourceName OrdinalName(uint16_t ordinal) { return {true, ordinal, {}}; }

ResourceName TextName(std::u16string text) { return {false, 0, std::move(text)}; }

static char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c; }

bool SameResourceName(const ResourceName& a, const ResourceName& b) {
    // An ordinal does not match a string: ordinal 5 and the text "5" differ.
    if (a.isOrdinal || b.isOrdinal) return a.isOrdinal == b.isOrdinal && a.ordinal == b.ordinal;
    if (a.text.size() != b.text.size()) return false;
    for (size_t i = 0; i < a.text.size(); ++i)
        if (AsciiUpper(a.text[i]) != AsciiUpper(b.text[i])) return false;
    return true;
}

static ResourceEntry ReadEntry(ByteReader& reader) {
    const size_t start = reader.at;
    const uint32_t dataSize = ReadU32(reader, "resource data size");
    const uint32_t headerSize = ReadU32(reader, "resource header size");
    ResourceEntry entry;
    entry.type = ReadResourceName(reader, "resource type");
    entry.name = ReadResourceName(reader, "resource name");
    // Names vary in length, so the fixed fields after them start at the next dword.
    AlignToDword(reader, "resource header");
    entry.dataVersion = ReadU32(reader, "resource data version");
    entry.memoryFlags = ReadU16(reader, "resource memory flags");
    entry.language = ReadU16(reader, "resource language");
    entry.version = ReadU32(reader, "resource version");
    entry.characteristics = ReadU32(reader, "resource characteristics");
    // Two ordinals give 8 bytes of sizes, 4 + 4 of names and 16 of fixed fields: 32 in all.
    if (reader.at - start != headerSize)
        throw ResourceFormatError("resource header at byte " + std::to_string(start) +
                                  " declares " + std::to_string(headerSize) + " bytes but holds " +
                                  std::to_string(reader.at - start));
    // Checked first, because subspan is undefined for a count past the end.
    Require(reader, dataSize, "resource data");
    entry.data = reader.bytes.subspan(reader.at, dataSize);
    reader.at += dataSize;
    // The last entry may end without its padding.
    if (reader.at < reader.bytes.size()) AlignToDword(reader, "resource padding");
    return entry;
}

std::vector<ResourceEntry> ListResources(std::span<const uint8_t> bytes) {
    ByteReader reader{bytes};
    const ResourceEntry lead = ReadEntry(reader);
    if (!lead.data.empty() || reader.at != 32 || !lead.type.isOrdinal || lead.type.ordinal != 0 ||
        !lead.name.isOrdinal || lead.name.ordinal != 0)
        throw ResourceFormatError("not a .res image: the leading empty entry is missing");
    std::vector<ResourceEntry> entries;
    while (reader.at < bytes.size()) entries.push_back(ReadEntry(reader));
    return entries;
}

std::optional<std::span<const uint8_t>> FindResourceData(std::span<const uint8_t> bytes,
                                                         const ResourceName& type,
                                                         const ResourceName& name,
                                                         uint16_t language) {
    // Fallbacks, each the earliest of its kind in the file; later duplicates are passed over.
    const ResourceEntry* first = nullptr;
    const ResourceEntry* neutral = nullptr;
    const ResourceEntry* english = nullptr;
    const std::vector<ResourceEntry> entries = ListResources(bytes);
    for (const ResourceEntry& entry : entries) {
        if (!SameResourceName(entry.type, type) || !SameResourceName(entry.name, name)) continue;
        // An exact match ends the search. The span stays valid after `entries` is gone, since it
        // points into `bytes`.
        if (entry.language == language) return entry.data;
        if (!first) first = &entry;
        if (!neutral && entry.language == kLanguageNeutral) neutral = &entry;
        if (!english && entry.language == kLanguageEnglish) english = &entry;
    }
    // With entries in 1041 and 1033 and 1031 asked for, English wins; with 1041 alone, `first`
    // gives the Japanese one.
    const ResourceEntry* chosen = neutral ? neutral : english ? english : first;
    if (!chosen) return std::nullopt;
    return chosen->data;
}

}  // namespace standin
