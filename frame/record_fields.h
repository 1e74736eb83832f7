// A settings record described field by field: the one table that the
// record's layout checks, the defaults, the option dialog's bindings and
// ormel-host's settings command all read.
#pragma once

#include <stdint.h>

// What a number's readout shows for a value.
enum ReadoutForm : int32_t {
    kReadoutValue,          // the value itself
    kReadoutTwiceMinusOne,  // 2 x value - 1
    kReadoutPlusTwo,        // value + 2
};

// The number a readout of that form shows for a value, as the dialog's
// unsigned readout shows it.
uint32_t ReadoutOf(ReadoutForm form, int32_t value);

enum FieldKind : int32_t {
    kFieldNumber,        // signed 32 bits, minimum..maximum through a scroll bar
    kFieldColor,         // a COLORREF 0x00BBGGRR, any colour
    kFieldCustomColors,  // the colour picker's `count` custom colours
    kFieldCheck,         // a check box: 0 or 1
    kFieldChoice,        // the index of the selected radio button, 0..maximum
    kFieldReserved,      // never read or set by the plug-in; saved as it stands
};

struct RecordField {
    const char* name;
    FieldKind kind;
    int32_t offset;
    // Bytes of one element (2 or 4; a reserved field: all of its bytes) and
    // the number of elements.
    int32_t bytes;
    int32_t count;
    int32_t minimum;
    int32_t maximum;
    ReadoutForm form;
    bool hasDefault;
    uint32_t defaultValue;  // every element's
    // A choice's labels, maximum + 1 of them.
    const char* const* labels;
};

// One record: its settings file, size and fields in file order.
struct RecordLayout {
    const char* settingsFileName;
    int32_t size;
    const RecordField* fields;
    int32_t fieldCount;
};

constexpr RecordField NumberField(const char* name, int32_t offset, int32_t minimum,
                                  int32_t maximum, int32_t defaultValue,
                                  ReadoutForm form = kReadoutValue) {
    return {name, kFieldNumber, offset, 4, 1, minimum, maximum, form, true,
            uint32_t(defaultValue), nullptr};
}

constexpr RecordField ColorField(const char* name, int32_t offset, uint32_t defaultValue) {
    return {name, kFieldColor, offset, 4, 1, 0, 0x00FFFFFF, kReadoutValue, true, defaultValue,
            nullptr};
}

constexpr RecordField CustomColorsField(const char* name, int32_t offset) {
    return {name, kFieldCustomColors, offset, 4, 16, 0, 0x00FFFFFF, kReadoutValue, true,
            0x00808080, nullptr};
}

constexpr RecordField CheckField(const char* name, int32_t offset, int32_t defaultValue) {
    return {name, kFieldCheck, offset, 4, 1, 0, 1, kReadoutValue, true, uint32_t(defaultValue),
            nullptr};
}

template <int32_t N>
constexpr RecordField ChoiceField(const char* name, int32_t offset, int32_t bytes,
                                  const char* const (&labels)[N], int32_t defaultValue) {
    return {name, kFieldChoice, offset, bytes, 1, 0, N - 1, kReadoutValue, true,
            uint32_t(defaultValue), labels};
}

constexpr RecordField ReservedField(const char* name, int32_t offset, int32_t bytes) {
    return {name, kFieldReserved, offset, bytes, 1, 0, 0, kReadoutValue, false, 0, nullptr};
}

constexpr bool SameName(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// Reached only while compiling, for a name the table lacks.
const RecordField* NoSuchField();

// The field of that name; a binding naming a missing field does not compile.
template <int32_t N>
constexpr const RecordField* FieldNamed(const RecordField (&fields)[N], const char* name) {
    for (const RecordField& field : fields)
        if (SameName(field.name, name)) return &field;
    return NoSuchField();
}

// True when the fields follow each other without gap or overlap and fill the
// record exactly: the table and the struct then describe the same bytes.
template <int32_t N>
constexpr bool FieldsFillRecord(const RecordField (&fields)[N], int32_t size) {
    int32_t at = 0;
    for (const RecordField& field : fields) {
        if (field.offset != at || (field.kind != kFieldReserved && field.bytes != 2 &&
                                   field.bytes != 4))
            return false;
        at += field.bytes * field.count;
    }
    return at == size;
}

template <int32_t N>
constexpr RecordLayout LayoutOf(const char* settingsFileName, int32_t size,
                                const RecordField (&fields)[N]) {
    return {settingsFileName, size, fields, N};
}

// The value of element `index` of a field in a record image.
uint32_t FieldElement(const RecordField& field, const void* record, int32_t index);
void SetFieldElement(const RecordField& field, void* record, int32_t index, uint32_t value);

// Writes every default of the layout into the record; other bytes keep their value.
void ApplyFieldDefaults(const RecordLayout& layout, void* record);
