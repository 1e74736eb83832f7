#include "frame/record_fields.h"

uint32_t ReadoutOf(ReadoutForm form, int32_t value) {
    // Unsigned arithmetic: a damaged record's extreme values wrap as the
    // readout's unsigned number instead of overflowing.
    const uint32_t v = uint32_t(value);
    switch (form) {
        case kReadoutTwiceMinusOne: return v * 2u - 1u;
        case kReadoutPlusTwo: return v + 2u;
        case kReadoutValue: break;
    }
    return v;
}

// Byte by byte, little-endian, as the record's memory image stores them: a
// field's offset need not suit the element's alignment in a file's bytes.
uint32_t FieldElement(const RecordField& field, const void* record, int32_t index) {
    const uint8_t* at = static_cast<const uint8_t*>(record) + field.offset + index * field.bytes;
    uint32_t value = 0;
    for (int32_t i = field.bytes < 4 ? field.bytes : 4; i-- > 0;) value = value << 8 | at[i];
    return value;
}

void SetFieldElement(const RecordField& field, void* record, int32_t index, uint32_t value) {
    uint8_t* at = static_cast<uint8_t*>(record) + field.offset + index * field.bytes;
    for (int32_t i = 0; i < field.bytes && i < 4; ++i, value >>= 8) at[i] = uint8_t(value);
}

void ApplyFieldDefaults(const RecordLayout& layout, void* record) {
    for (int32_t f = 0; f < layout.fieldCount; ++f) {
        const RecordField& field = layout.fields[f];
        if (!field.hasDefault) continue;
        for (int32_t i = 0; i < field.count; ++i) SetFieldElement(field, record, i, field.defaultValue);
    }
}
