// Reading the .res files that windres compiles from a plug-in's resource
// script: the bytes that both builds carry.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace standin {

// Bytes that are not a well-formed .res image (or resource inside one).
struct ResourceFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A resource type or name: an ordinal, or a string (stored upper case by the
// resource compiler). Empty text and no ordinal means "none".
struct ResourceName {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::u16string text;
};

ResourceName OrdinalName(uint16_t ordinal);
ResourceName TextName(std::u16string text);
// Ordinals by value, strings without regard to ASCII case, as the loader
// finds "sampledlg" under the compiled name SAMPLEDLG.
bool SameResourceName(const ResourceName& a, const ResourceName& b);

constexpr uint16_t kResourceTypeDialog = 5;
constexpr uint16_t kResourceTypeString = 6;

constexpr uint16_t kLanguageNeutral = 0;
constexpr uint16_t kLanguageEnglish = 1033;
constexpr uint16_t kLanguageJapanese = 1041;

struct ResourceEntry {
    ResourceName type;
    ResourceName name;
    uint32_t dataVersion = 0;
    uint16_t memoryFlags = 0;
    uint16_t language = 0;
    uint32_t version = 0;
    uint32_t characteristics = 0;
    std::span<const uint8_t> data;  // points into the bytes that were listed
};

// Every resource after the leading empty entry, in file order. Throws
// ResourceFormatError when the bytes are not a .res image.
std::vector<ResourceEntry> ListResources(std::span<const uint8_t> bytes);

// The data of a resource, chosen as the Windows loader chooses among
// languages: the language asked for, else language neutral, else English,
// else the first one in the file. Nothing when no language has it.
std::optional<std::span<const uint8_t>> FindResourceData(std::span<const uint8_t> bytes,
                                                         const ResourceName& type,
                                                         const ResourceName& name,
                                                         uint16_t language);

}  // namespace standin
