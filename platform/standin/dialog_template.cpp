/*
 * Decodes a DIALOGEX template in one forward pass: the header, the optional font block, then the
 * items. A single ByteReader carries the position through each read, so the order of the
 * statements is the layout of the format, and moving one shifts everything after it. Damaged or
 * short input ends in ResourceFormatError.
 */
#include "platform/standin/dialog_template.h"

#include "platform/standin/byte_reader.h"

namespace standin {

// Reinterprets the 16 bits as signed, so 0xFFFF becomes -1.
static int16_t ReadI16(ByteReader& reader, const char* what) {
    return int16_t(ReadU16(reader, what));
}

static DialogItemTemplate ReadItem(ByteReader& reader) {
    // Items start on a four-byte boundary counted from the start of the span: after text that ends
    // at byte 70, two bytes are skipped to reach 72. The span must therefore begin at the template
    // itself.
    AlignToDword(reader, "dialog item");
    DialogItemTemplate item;
    item.helpId = ReadU32(reader, "item help id");
    item.exStyle = ReadU32(reader, "item extended style");
    item.style = ReadU32(reader, "item style");
    item.x = ReadI16(reader, "item rectangle");
    item.y = ReadI16(reader, "item rectangle");
    item.cx = ReadI16(reader, "item rectangle");
    item.cy = ReadI16(reader, "item rectangle");
    item.id = int32_t(ReadU32(reader, "item id"));
    item.windowClass = ReadResourceName(reader, "item class");
    item.text = ReadResourceName(reader, "item text");
    const uint16_t extra = ReadU16(reader, "item creation data size");
    // Checked before subspan, which does no bounds check of its own.
    Require(reader, extra, "item creation data");
    const auto data = reader.bytes.subspan(reader.at, extra);
    item.creationData.assign(data.begin(), data.end());
    reader.at += extra;
    return item;
}

DialogTemplate ReadDialogTemplate(std::span<const uint8_t> bytes) {
    ByteReader reader{bytes};
    const uint16_t version = ReadU16(reader, "dialog version");
    const uint16_t signature = ReadU16(reader, "dialog signature");
    if (version != 1 || signature != 0xFFFF)
        throw ResourceFormatError("not a DIALOGEX template (version " + std::to_string(version) +
                                  ", signature " + std::to_string(signature) + ")");
    DialogTemplate dialog;
    dialog.helpId = ReadU32(reader, "dialog help id");
    dialog.exStyle = ReadU32(reader, "dialog extended style");
    dialog.style = ReadU32(reader, "dialog style");
    // The count stands before the rectangle, so it is held until the items are reached.
    const uint16_t itemCount = ReadU16(reader, "dialog item count");
    dialog.x = ReadI16(reader, "dialog rectangle");
    dialog.y = ReadI16(reader, "dialog rectangle");
    dialog.cx = ReadI16(reader, "dialog rectangle");
    dialog.cy = ReadI16(reader, "dialog rectangle");
    dialog.menu = ReadResourceName(reader, "dialog menu");
    dialog.windowClass = ReadResourceName(reader, "dialog class");
    dialog.caption = ReadText(reader, "dialog caption");
    // The font block is in the bytes only when this style bit is set. Reading it regardless would
    // consume the start of the first item.
    if (dialog.style & kDialogStyleSetFont) {
        dialog.pointSize = ReadU16(reader, "font size");
        dialog.weight = ReadU16(reader, "font weight");
        dialog.italic = ReadU8(reader, "font italic");
        dialog.charset = ReadU8(reader, "font charset");
        dialog.typeface = ReadText(reader, "font typeface");
    }
    for (uint16_t i = 0; i < itemCount; ++i) dialog.items.push_back(ReadItem(reader));
    return dialog;
}

}  // namespace standin
