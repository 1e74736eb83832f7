/*
 * Decodes a version resource in two steps: ParseNode turns the bytes into a tree of Nodes, calling
 * itself for children, and ParseVersionInfo picks the fixed fields, strings and translations out
 * of that tree. Node values are spans into the caller's bytes, which must outlive the tree.
 * Malformed lengths end in a FormatError.
 */
#include "tests/binaries/version_info.h"

#include <algorithm>

#include "tests/binaries/pe_file.h"

namespace pe {
namespace {

// One node of the tree: a key, a value and children, each 32-bit aligned.
struct Node {
    std::string key;
    // True for a type field of 1; it decides whether the value length counts 16-bit units or
    // bytes.
    bool text = false;
    std::span<const uint8_t> value;
    std::vector<Node> children;
};

void Require(bool condition, const char* what) {
    if (!condition) throw FormatError(std::string("version resource: ") + what);
}

uint16_t U16(std::span<const uint8_t> bytes, size_t at) {
    Require(at + 2 <= bytes.size(), "a field past its end");
    return uint16_t(bytes[at] | bytes[at + 1] << 8);
}

// Rounds up to a multiple of four: 30 becomes 32, and 32 stays. Children start at aligned offsets,
// so counting from a node's own start gives the same result as counting from the root's.
size_t Aligned(size_t at) { return (at + 3) & ~size_t(3); }

void AppendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | code >> 6);
        out += char(0x80 | (code & 0x3F));
    } else {
        // Three bytes reach up to 0xFFFF, the largest value a single UTF-16 unit can have.
        out += char(0xE0 | code >> 12);
        out += char(0x80 | (code >> 6 & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// UTF-16 up to the first zero or the end, as UTF-8 (no surrogates here).
std::string Utf8(std::span<const uint8_t> bytes, size_t* end = nullptr) {
    std::string text;
    size_t at = 0;
    for (; at + 2 <= bytes.size(); at += 2) {
        const uint16_t unit = U16(bytes, at);
        if (unit == 0) {
            at += 2;
            break;
        }
        AppendUtf8(text, unit);
    }
    // The end includes the closing zero, so ParseNode can find the value behind the key.
    if (end) *end = at;
    return text;
}

Node ParseNode(std::span<const uint8_t> bytes) {
    const uint16_t length = U16(bytes, 0);
    const uint16_t valueLength = U16(bytes, 2);
    // Six bytes are the header of three fields. The minimum also makes the child loop below
    // advance on every pass.
    Require(length >= 6 && length <= bytes.size(), "a node longer than its parent");
    bytes = bytes.first(length);
    Node node;
    node.text = U16(bytes, 4) == 1;
    size_t keyEnd = 0;
    node.key = Utf8(bytes.subspan(6), &keyEnd);
    // The key "Translation" takes 24 bytes with its zero, so it ends at 30 and the value starts at
    // 32.
    size_t at = Aligned(6 + keyEnd);
    // A text value's length counts 16-bit units; compilers differ on whether
    // it takes in the closing zero, so it is held to the node.
    Require(at <= bytes.size(), "a key past its node");
    const size_t valueBytes = std::min(node.text ? size_t(valueLength) * 2 : valueLength,
                                       bytes.size() - at);
    node.value = bytes.subspan(at, valueBytes);
    for (at = Aligned(at + valueBytes); at < bytes.size(); ) {
        Node child = ParseNode(bytes.subspan(at));
        // ParseNode has already checked this length against the bytes left. Aligning after the
        // last child may step past the end, which simply ends the loop.
        at = Aligned(at + U16(bytes, at));
        node.children.push_back(std::move(child));
    }
    return node;
}

uint32_t U32(std::span<const uint8_t> bytes, size_t at) {
    return uint32_t(U16(bytes, at)) | uint32_t(U16(bytes, at + 2)) << 16;
}

}  // namespace

VersionInfo ParseVersionInfo(std::span<const uint8_t> bytes) {
    const Node root = ParseNode(bytes);
    Require(root.key == "VS_VERSION_INFO", "not a VS_VERSION_INFO");
    // The exact size keeps the fixed offsets below in range and refuses a value that was cut
    // short.
    Require(root.value.size() == 52, "no fixed file information");
    VersionInfo info;
    info.signature = U32(root.value, 0);
    info.fileVersionMs = U32(root.value, 8);
    info.fileVersionLs = U32(root.value, 12);
    info.productVersionMs = U32(root.value, 16);
    info.productVersionLs = U32(root.value, 20);
    info.fileOs = U32(root.value, 32);
    info.fileType = U32(root.value, 36);
    for (const Node& block : root.children) {
        if (block.key == "StringFileInfo") {
            // Each table's key names a language and code page, and its strings are grouped under
            // that key.
            for (const Node& table : block.children)
                for (const Node& string : table.children)
                    info.strings[table.key][string.key] = Utf8(string.value);
        } else if (block.key == "VarFileInfo") {
            for (const Node& var : block.children)
                if (var.key == "Translation")
                    for (size_t at = 0; at + 2 <= var.value.size(); at += 2)
                        info.translations.push_back(U16(var.value, at));
        }
    }
    return info;
}

}  // namespace pe
