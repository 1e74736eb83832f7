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

// The number that the dialog's readout shows, where it is not the stored
// one: how it is reckoned, and the name a person may give it in place of the
// field's own (null for kReadoutValue).
struct ShownNumber {
    ReadoutForm form;
    const char* name;
};

inline constexpr ShownNumber kShownAsStored = {kReadoutValue, nullptr};

// What a run does with a value beyond the values it takes as they stand.
enum BeyondRun : int32_t {
    kBeyondHeld,      // holds it at the nearer end of those values
    kBeyondLowBytes,  // a colour: reads its three low bytes only
    kBeyondSaid,      // as `said` tells
};

// How a run treats a value outside the dialog's range, which only a damaged
// settings file holds: the values it takes as they stand (the dialog's range
// lies within them), and what it does below and above them.
struct DamagedRun {
    int32_t lowest;
    int32_t highest;
    BeyondRun below;
    BeyondRun above;
    const char* said;
    // What running as it stands means, where that needs saying; null: nothing more.
    const char* standing;
};

constexpr DamagedRun HeldWithin(int32_t lowest, int32_t highest) {
    return {lowest, highest, kBeyondHeld, kBeyondHeld, nullptr, nullptr};
}

// Every value beyond `lowest`..`highest` runs as `said` tells.
constexpr DamagedRun SaidBeyond(int32_t lowest, int32_t highest, const char* said) {
    return {lowest, highest, kBeyondSaid, kBeyondSaid, said, nullptr};
}

// A colour's high byte, which the picker never sets, is left out of a run.
inline constexpr DamagedRun kColorLowBytes = {0, 0x00FFFFFF, kBeyondLowBytes, kBeyondLowBytes,
                                              nullptr, nullptr};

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
    ShownNumber shown;
    bool hasDefault;
    uint32_t defaultValue;  // every element's
    // A choice's labels, maximum + 1 of them.
    const char* const* labels;
    DamagedRun damaged;
};

// One record: its settings file, size and fields in file order.
struct RecordLayout {
    const char* settingsFileName;
    int32_t size;
    const RecordField* fields;
    int32_t fieldCount;
};

constexpr RecordField NumberField(const char* name, int32_t offset, int32_t minimum,
                                  int32_t maximum, int32_t defaultValue, DamagedRun damaged,
                                  ShownNumber shown = kShownAsStored) {
    return {name, kFieldNumber, offset, 4, 1, minimum, maximum, shown, true,
            uint32_t(defaultValue), nullptr, damaged};
}

constexpr RecordField ColorField(const char* name, int32_t offset, uint32_t defaultValue,
                                 DamagedRun damaged) {
    return {name, kFieldColor, offset, 4, 1, 0, 0x00FFFFFF, kShownAsStored, true, defaultValue,
            nullptr, damaged};
}

// Only the picker reads its custom colours.
constexpr RecordField CustomColorsField(const char* name, int32_t offset) {
    return {name, kFieldCustomColors, offset, 4, 16, 0, 0x00FFFFFF, kShownAsStored, true,
            0x00808080, nullptr, SaidBeyond(0, 0x00FFFFFF, "no run reads it")};
}

constexpr RecordField CheckField(const char* name, int32_t offset, int32_t defaultValue,
                                 DamagedRun damaged) {
    return {name, kFieldCheck, offset, 4, 1, 0, 1, kShownAsStored, true, uint32_t(defaultValue),
            nullptr, damaged};
}

template <int32_t N>
constexpr RecordField ChoiceField(const char* name, int32_t offset, int32_t bytes,
                                  const char* const (&labels)[N], int32_t defaultValue,
                                  DamagedRun damaged) {
    return {name, kFieldChoice, offset, bytes, 1, 0, N - 1, kShownAsStored, true,
            uint32_t(defaultValue), labels, damaged};
}

constexpr RecordField ReservedField(const char* name, int32_t offset, int32_t bytes) {
    return {name, kFieldReserved, offset, bytes, 1, 0, 0, kShownAsStored, false, 0, nullptr, {}};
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
// record exactly: the table and the struct then describe the same bytes. A
// shown number must have its name too, which a person may use for it.
template <int32_t N>
constexpr bool FieldsFillRecord(const RecordField (&fields)[N], int32_t size) {
    int32_t at = 0;
    for (const RecordField& field : fields) {
        if (field.offset != at || (field.kind != kFieldReserved && field.bytes != 2 &&
                                   field.bytes != 4))
            return false;
        if ((field.shown.form == kReadoutValue) != (field.shown.name == nullptr)) return false;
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
