/*
 * Turns the raw bytes of a 32-bit PE image into a PeFile and refuses damaged input with
 * FormatError. ParsePeFile checks the DOS, PE and optional headers, then hands the PeFile to the
 * Read functions, which append what they find. Sections must be read first: exports, imports and
 * resources are addressed by RVA, which StoredAt resolves through file.sections, and symbols take
 * their section's address from there. The field readers check their own bounds, so a bad offset
 * ends in an exception. The spans passed around point into file.bytes, whose buffer must stay put
 * while they are in use.
 */
#include "tests/binaries/pe_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pe {
namespace {

constexpr uint32_t kCoffHeaderSize = 20;
constexpr uint32_t kDataDirectoriesOffset = 96;  // within the PE32 optional header
constexpr uint32_t kSectionHeaderSize = 40;
constexpr uint32_t kSymbolSize = 18;
constexpr uint32_t kImportDescriptorSize = 20;
constexpr uint32_t kExportDirectorySize = 40;
constexpr uint32_t kImportByOrdinal = 0x80000000;

// The longest result is "0x", 16 digits and the closing zero, 19 characters, so the buffer holds
// every 64-bit value.
std::string Hex(uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

void Require(bool condition, const std::string& what) {
    if (!condition) throw FormatError(what);
}

// Both numbers are 64 bits wide so that the sum of two 32-bit file fields cannot wrap: 0xfffffff0
// + 0x20 gives 0x100000010 and fails, where a 32-bit sum would give 0x10 and pass.
void RequireStored(std::span<const uint8_t> bytes, uint64_t offset, uint64_t size,
                   const std::string& what) {
    Require(offset + size <= bytes.size(), what + " lies beyond the end of the file");
}

// The field readers build their message only when they fail: they run often.
uint16_t U16(std::span<const uint8_t> bytes, uint64_t offset) {
    if (offset + 2 > bytes.size()) RequireStored(bytes, offset, 2, "a 16-bit field at " + Hex(offset));
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t U32(std::span<const uint8_t> bytes, uint64_t offset) {
    if (offset + 4 > bytes.size()) RequireStored(bytes, offset, 4, "a 32-bit field at " + Hex(offset));
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
           uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24;
}

// A zero-terminated string that must end inside bytes.
std::string CString(std::span<const uint8_t> bytes, const std::string& what) {
    auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    Require(end != bytes.end(), what + " is not terminated");
    return std::string(bytes.begin(), end);
}

// Name[8] of a section or symbol header: zero-padded, not always terminated.
std::string ShortName(std::span<const uint8_t> bytes, uint32_t offset) {
    RequireStored(bytes, offset, 8, "a name at " + Hex(offset));
    const uint8_t* name = bytes.data() + offset;
    // A name that fills all eight bytes has no zero; find then returns name + 8 and the whole
    // field is kept.
    return std::string(name, std::find(name, name + 8, uint8_t(0)));
}

// The stored bytes at rva, which must hold at least size bytes.
std::span<const uint8_t> StoredAt(const PeFile& file, uint32_t rva, uint64_t size,
                                  const std::string& what) {
    // The span is not cut to size: it runs on to the end of the section's stored content. StringAt
    // relies on this, asking for one byte and then searching the rest for the zero. A size of 0
    // passes even when nothing is stored at rva.
    std::span<const uint8_t> bytes = BytesFrom(file, rva);
    Require(bytes.size() >= size, what + " at RVA " + Hex(rva) + " is not stored in the file");
    return bytes;
}

std::string StringAt(const PeFile& file, uint32_t rva, const std::string& what) {
    return CString(StoredAt(file, rva, 1, what), what);
}

// Linkers may leave the virtual size 0 and mean the raw size.
uint32_t VirtualExtent(const Section& section) {
    return section.virtualSize != 0 ? section.virtualSize : section.rawSize;
}

void ReadSections(PeFile& file, uint32_t tableOffset, uint16_t count) {
    const std::span<const uint8_t> bytes = file.bytes;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t header = tableOffset + i * kSectionHeaderSize;
        RequireStored(bytes, header, kSectionHeaderSize, "section header " + std::to_string(i));
        Section section;
        section.name = ShortName(bytes, header);
        section.virtualSize = U32(bytes, header + 8);
        section.virtualAddress = U32(bytes, header + 12);
        section.rawSize = U32(bytes, header + 16);
        section.rawOffset = U32(bytes, header + 20);
        section.characteristics = U32(bytes, header + 36);
        // A section without raw data, such as one of zero-initialized variables, may carry a
        // meaningless raw offset, so it is not checked. For the others this check is what lets
        // BytesFrom cut its span without testing the file size again.
        if (section.rawSize != 0) {
            RequireStored(bytes, section.rawOffset, section.rawSize,
                          "the data of section " + section.name);
        }
        file.sections.push_back(section);
    }
}

void ReadExports(PeFile& file) {
    const DataDirectory directory = file.dataDirectories[kExportDirectory];
    // An image without exports leaves file.exports unset, which differs from an export directory
    // with no entries.
    if (directory.rva == 0) return;
    std::span<const uint8_t> header =
        StoredAt(file, directory.rva, kExportDirectorySize, "the export directory");

    ExportDirectory exports;
    exports.moduleName = StringAt(file, U32(header, 12), "the export module name");
    exports.ordinalBase = U32(header, 16);
    const uint32_t functionCount = U32(header, 20);
    const uint32_t nameCount = U32(header, 24);

    // The count is widened before the multiplication: 0xffffffff slots need 0x3fffffffc bytes,
    // which 32 bits would cut to 0xfffffffc.
    std::span<const uint8_t> functions = StoredAt(file, U32(header, 28), uint64_t(functionCount) * 4,
                                                  "the export address table");
    for (uint32_t i = 0; i < functionCount; ++i) exports.functionRvas.push_back(U32(functions, i * 4));

    if (nameCount != 0) {
        // This also keeps the 32-bit products below from wrapping: functionCount * 4 bytes were
        // just found in the file, and nameCount is no larger.
        Require(nameCount <= functionCount, "the export table names more functions than it has");
        std::span<const uint8_t> names = StoredAt(file, U32(header, 32), nameCount * 4,
                                                  "the export name table");
        std::span<const uint8_t> ordinals = StoredAt(file, U32(header, 36), nameCount * 2,
                                                     "the export ordinal table");
        for (uint32_t i = 0; i < nameCount; ++i) {
            // The ordinal table holds slot indexes without the base. With base 1, a name whose
            // entry is 2 belongs to functionRvas[2] and is recorded with ordinal 3.
            const uint16_t slot = U16(ordinals, i * 2);
            Require(slot < functionCount, "export name " + std::to_string(i) + " has no slot");
            exports.names.push_back({StringAt(file, U32(names, i * 4), "an export name"),
                                     exports.ordinalBase + slot});
        }
    }
    file.exports = std::move(exports);
}

std::vector<std::string> ReadImportedFunctions(const PeFile& file, uint32_t thunkRva,
                                               const std::string& dll) {
    std::vector<std::string> functions;
    // The thunk array has no count and ends at a zero entry. If that is missing, the walk stops
    // with an exception where the section's stored bytes end.
    for (uint32_t rva = thunkRva;; rva += 4) {
        const uint32_t thunk = U32(StoredAt(file, rva, 4, "an import thunk of " + dll), 0);
        if (thunk == 0) return functions;
        // With the top bit set the low 16 bits are an ordinal, so 0x80000010 becomes "#16";
        // otherwise the thunk is the RVA of a hint and name.
        if (thunk & kImportByOrdinal) {
            functions.push_back("#" + std::to_string(thunk & 0xFFFF));
        } else {
            // A hint of two bytes precedes the name.
            functions.push_back(StringAt(file, thunk + 2, "an imported name of " + dll));
        }
    }
}

void ReadImports(PeFile& file) {
    const DataDirectory directory = file.dataDirectories[kImportDirectory];
    if (directory.rva == 0) return;
    for (uint32_t rva = directory.rva;; rva += kImportDescriptorSize) {
        std::span<const uint8_t> descriptor =
            StoredAt(file, rva, kImportDescriptorSize, "an import descriptor");
        const uint32_t lookupTable = U32(descriptor, 0);
        const uint32_t nameRva = U32(descriptor, 12);
        const uint32_t addressTable = U32(descriptor, 16);
        // The descriptor list carries no count either; an entry with neither a name nor an address
        // table closes it.
        if (nameRva == 0 && addressTable == 0) return;

        ImportedDll dll;
        dll.name = StringAt(file, nameRva, "an imported DLL name");
        // The lookup table is preferred because a bound image has real addresses in its address
        // table instead of name RVAs. Some linkers write no lookup table, and then the address
        // table holds the same thunks on disk.
        dll.functions =
            ReadImportedFunctions(file, lookupTable != 0 ? lookupTable : addressTable, dll.name);
        file.imports.push_back(std::move(dll));
    }
}

void ReadSymbols(PeFile& file, uint32_t tableOffset, uint32_t count) {
    if (tableOffset == 0 || count == 0) return;
    const std::span<const uint8_t> bytes = file.bytes;
    // The string table follows directly after the last symbol. The product needs 64 bits:
    // 0x10000000 symbols take 0x120000000 bytes, which would wrap to 0x20000000.
    const uint64_t stringsOffset = tableOffset + uint64_t(count) * kSymbolSize;
    RequireStored(bytes, tableOffset, stringsOffset - tableOffset, "the symbol table");
    const uint32_t stringsSize = U32(bytes, stringsOffset);
    RequireStored(bytes, stringsOffset, stringsSize, "the string table");
    // The span includes the four-byte size field, since name offsets are counted from there; the
    // first string is at offset 4.
    const std::span<const uint8_t> strings = bytes.subspan(stringsOffset, stringsSize);

    // Byte 17 of a record counts the auxiliary records behind it, which have another layout and
    // must be skipped. A symbol at index 5 with two of them is followed by index 8. The step
    // stands in the loop header so that continue takes it too.
    for (uint32_t i = 0; i < count; i += 1 + bytes[tableOffset + i * kSymbolSize + 17]) {
        const uint32_t record = tableOffset + i * kSymbolSize;
        const uint32_t value = U32(bytes, record + 8);
        const int16_t sectionNumber = int16_t(U16(bytes, record + 12));
        if (sectionNumber < 1) continue;  // absolute, debugging or undefined
        Require(size_t(sectionNumber) <= file.sections.size(),
                "symbol " + std::to_string(i) + " names a missing section");

        Symbol symbol;
        // Four zero bytes in place of a short name mean that the next four give an offset into the
        // string table.
        if (U32(bytes, record) == 0) {
            const uint32_t offset = U32(bytes, record + 4);
            Require(offset < strings.size(), "symbol " + std::to_string(i) + " has no name");
            symbol.name = CString(strings.subspan(offset), "a symbol name");
        } else {
            symbol.name = ShortName(bytes, record);
        }
        // Section numbers start at 1 and the value is relative to the section: value 0x20 in
        // section 1 at 0x1000 gives RVA 0x1020.
        symbol.rva = file.sections[sectionNumber - 1].virtualAddress + value;
        file.symbols.push_back(std::move(symbol));
    }
}

// A resource directory's name or ID; names are UTF-16, kept as ASCII.
std::string ResourceKey(std::span<const uint8_t> tree, uint32_t field) {
    // A clear top bit means an ID, so 16 becomes "#16". A set one leaves the offset of a
    // length-prefixed string, counted from the start of the tree.
    if (!(field & 0x80000000)) return "#" + std::to_string(field & 0xFFFF);
    const uint32_t at = field & 0x7FFFFFFF;
    const uint16_t length = U16(tree, at);
    std::string name;
    for (uint32_t i = 0; i < length; ++i) name += char(U16(tree, at + 2 + i * 2));
    return name;
}

// The three levels below the root: type, name, language.
void ReadResourceLevel(PeFile& file, std::span<const uint8_t> tree, uint32_t offset, int depth,
                       Resource resource) {
    // Named entries come first and ID entries follow in the same array, so one loop over the sum
    // covers both.
    const uint32_t count = uint32_t(U16(tree, offset + 12)) + U16(tree, offset + 14);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = offset + 16 + i * 8;
        const uint32_t key = U32(tree, entry);
        const uint32_t target = U32(tree, entry + 4);
        // The top bit of target marks a subdirectory. Demanding it at depths 0 and 1 and refusing
        // it at depth 2 bounds the recursion, even for a directory that points back to itself.
        Require(depth == 2 ? !(target & 0x80000000) : (target & 0x80000000) != 0,
                "a resource directory of the wrong depth");
        if (depth == 0) resource.type = ResourceKey(tree, key);
        else if (depth == 1) resource.name = ResourceKey(tree, key);
        else resource.language = uint16_t(key);
        if (depth < 2) {
            // The resource is passed by value, so a subtree starts with the type and name found so
            // far and leaves the caller's copy alone.
            ReadResourceLevel(file, tree, target & 0x7FFFFFFF, depth + 1, resource);
            continue;
        }
        const uint32_t dataRva = U32(tree, target);
        const uint32_t size = U32(tree, target + 4);
        // Subdirectory offsets count from the tree, but the data is given by RVA and may lie
        // outside the tree, so it is looked up through the sections.
        resource.data = StoredAt(file, dataRva, size, "resource data").first(size);
        file.resources.push_back(resource);
    }
}

void ReadResources(PeFile& file) {
    if (file.dataDirectories.size() <= kResourceDirectory) return;
    const DataDirectory directory = file.dataDirectories[kResourceDirectory];
    if (directory.rva == 0) return;
    const std::span<const uint8_t> tree =
        StoredAt(file, directory.rva, directory.size, "the resource directory").first(directory.size);
    ReadResourceLevel(file, tree, 0, 0, {});
}

}  // namespace

const Section* SectionAt(const PeFile& file, uint32_t rva) {
    for (const Section& section : file.sections) {
        // Comparing the distance from the section's start avoids virtualAddress + extent, which
        // could wrap for a section near the top of the address space.
        if (rva >= section.virtualAddress && rva - section.virtualAddress < VirtualExtent(section)) {
            return &section;
        }
    }
    return nullptr;
}

std::optional<uint32_t> RvaToFileOffset(const PeFile& file, uint32_t rva) {
    const Section* section = SectionAt(file, rva);
    // An address can lie inside a section and still have no byte in the file: the part beyond the
    // raw size is filled with zeros at load time.
    if (section == nullptr || rva - section->virtualAddress >= section->rawSize) return std::nullopt;
    return section->rawOffset + (rva - section->virtualAddress);
}

std::span<const uint8_t> BytesFrom(const PeFile& file, uint32_t rva) {
    const std::optional<uint32_t> offset = RvaToFileOffset(file, rva);
    if (!offset) return {};
    // Raw data past the virtual size is file alignment padding, not content.
    const Section& section = *SectionAt(file, rva);
    // With virtual size 0x234, raw size 0x400 and an rva 0x200 into the section, 0x34 bytes
    // remain. The lookups above put rva below both sizes, so the subtraction cannot go negative.
    const uint32_t end = std::min(section.rawSize, VirtualExtent(section));
    return std::span<const uint8_t>(file.bytes).subspan(*offset, end - (rva - section.virtualAddress));
}

PeFile ParsePeFile(std::vector<uint8_t> contents) {
    PeFile file;
    file.bytes = std::move(contents);
    const std::span<const uint8_t> bytes = file.bytes;

    // 0x40 bytes are the least that hold the four-byte PE header offset at 0x3c.
    Require(bytes.size() >= 0x40 && bytes[0] == 'M' && bytes[1] == 'Z', "no DOS header");
    const uint32_t peOffset = U32(bytes, 0x3c);
    RequireStored(bytes, peOffset, 4 + kCoffHeaderSize, "the PE header");
    Require(std::memcmp(bytes.data() + peOffset, "PE\0\0", 4) == 0, "no PE signature");

    const uint32_t coff = peOffset + 4;
    file.machine = U16(bytes, coff);
    const uint16_t sectionCount = U16(bytes, coff + 2);
    const uint32_t symbolTable = U32(bytes, coff + 8);
    const uint32_t symbolCount = U32(bytes, coff + 12);
    const uint16_t optionalSize = U16(bytes, coff + 16);
    file.characteristics = U16(bytes, coff + 18);

    const uint32_t optional = coff + kCoffHeaderSize;
    RequireStored(bytes, optional, optionalSize, "the optional header");
    file.optionalHeaderMagic = U16(bytes, optional);
    Require(file.optionalHeaderMagic == kMagicPe32,
            "not a PE32 image (optional header magic " + Hex(file.optionalHeaderMagic) + ")");
    Require(optionalSize >= kDataDirectoriesOffset, "the optional header is too short");
    file.entryPointRva = U32(bytes, optional + 16);

    const uint32_t directoryCount = U32(bytes, optional + 92);
    // An optional header of 224 bytes has room for (224 - 96) / 8 = 16 entries. The length check
    // above must come first, or this unsigned subtraction would wrap and admit a huge count.
    Require(directoryCount <= (optionalSize - kDataDirectoriesOffset) / 8,
            "the data directories overrun the optional header");
    // At least two entries must exist, because ReadExports and ReadImports index theirs unchecked;
    // ReadResources tests for its own.
    Require(directoryCount > kImportDirectory, "no import directory entry");
    for (uint32_t i = 0; i < directoryCount; ++i) {
        const uint32_t entry = optional + kDataDirectoriesOffset + i * 8;
        file.dataDirectories.push_back({U32(bytes, entry), U32(bytes, entry + 4)});
    }

    ReadSections(file, optional + optionalSize, sectionCount);
    ReadExports(file);
    ReadImports(file);
    ReadSymbols(file, symbolTable, symbolCount);
    ReadResources(file);
    // Resource data points into file.bytes. Moving a PeFile keeps that buffer and the spans with
    // it, while the spans in a copy still refer to the original's bytes.
    return file;
}

PeFile ReadPeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FormatError("cannot open " + path);
    // Stream buffer iterators deliver the bytes unformatted, so none is skipped as whitespace. An
    // empty file gives an empty vector, which the parser refuses.
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParsePeFile(std::move(bytes));
}

}  // namespace pe
