// A reader for the parts of a 32-bit PE image that the binary tests examine:
// headers, sections, the export and import directories and the COFF symbols.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pe {

inline constexpr uint16_t kMachineI386 = 0x14c;
inline constexpr uint16_t kMagicPe32 = 0x10b;
inline constexpr uint16_t kCharacteristicDll = 0x2000;
inline constexpr uint16_t kCharacteristicLargeAddressAware = 0x0020;
inline constexpr uint32_t kSectionExecutable = 0x20000000;

inline constexpr int kExportDirectory = 0;
inline constexpr int kImportDirectory = 1;
inline constexpr int kResourceDirectory = 2;

inline constexpr uint16_t kResourceDialog = 5;
inline constexpr uint16_t kResourceString = 6;
inline constexpr uint16_t kResourceVersion = 16;

// Thrown for a file that cannot be read or is not a well-formed PE32 image.
struct FormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct DataDirectory {
    uint32_t rva = 0;
    uint32_t size = 0;
};

struct Section {
    std::string name;
    uint32_t virtualAddress = 0;
    uint32_t virtualSize = 0;
    uint32_t rawOffset = 0;
    uint32_t rawSize = 0;
    uint32_t characteristics = 0;
};

struct NamedExport {
    std::string name;
    uint32_t ordinal = 0;  // biased: ordinal base + slot index
};

struct ExportDirectory {
    std::string moduleName;
    uint32_t ordinalBase = 0;
    std::vector<uint32_t> functionRvas;  // one per slot; 0 marks an empty slot
    std::vector<NamedExport> names;
};

struct ImportedDll {
    std::string name;
    std::vector<std::string> functions;  // "#N" for an import by ordinal
};

// A COFF symbol that belongs to a section, at its image address.
struct Symbol {
    std::string name;
    uint32_t rva = 0;
};

// One resource of the image: type and name are "#N" for an ordinal, else
// the name (ASCII).
struct Resource {
    std::string type;
    std::string name;
    uint16_t language = 0;
    std::span<const uint8_t> data;  // points into the file's bytes
};

struct PeFile {
    std::vector<uint8_t> bytes;
    uint16_t machine = 0;
    uint16_t characteristics = 0;
    uint16_t optionalHeaderMagic = 0;
    uint32_t entryPointRva = 0;
    std::vector<DataDirectory> dataDirectories;
    std::vector<Section> sections;
    std::optional<ExportDirectory> exports;
    std::vector<ImportedDll> imports;
    std::vector<Symbol> symbols;
    std::vector<Resource> resources;
};

PeFile ParsePeFile(std::vector<uint8_t> bytes);
PeFile ReadPeFile(const std::string& path);

// The section whose virtual extent holds rva, if any.
const Section* SectionAt(const PeFile& file, uint32_t rva);

// The file offset that holds the byte at rva, if the file stores it.
std::optional<uint32_t> RvaToFileOffset(const PeFile& file, uint32_t rva);

// The stored bytes from rva to the end of its section's raw data.
std::span<const uint8_t> BytesFrom(const PeFile& file, uint32_t rva);

}  // namespace pe
