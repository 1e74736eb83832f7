#include "host/records/record_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <optional>

#include "frame/settings_file.h"
#include "host/file_names.h"
#include "host/host_error.h"
#include "host/files/system_calls.h"
#include "host/lower_case.h"
#include "host/nearest_name.h"

namespace fs = std::filesystem;

namespace {

// A number field's stored value; a 16-bit one is signed as well.
int32_t SignedElement(const RecordField& field, const std::vector<uint8_t>& record, int32_t index) {
    const uint32_t raw = FieldElement(field, record.data(), index);
    return field.bytes == 2 ? int32_t(int16_t(uint16_t(raw))) : int32_t(raw);
}

// The dialog's number for a value, signed and unwrapped, so that a damaged
// value reads as what it is (range 0, reach -1): each form is its number at
// 0 and a step per value.
int64_t ShownNumber(ReadoutForm form, int32_t value) {
    const int64_t atZero = int32_t(ReadoutOf(form, 0));
    const int64_t step = uint32_t(ReadoutOf(form, 1) - ReadoutOf(form, 0));
    return atZero + step * value;
}

// The dialog's number for a value, after the shown field's name: "levels 4".
std::string ShownText(const RecordField& field, int32_t value) {
    return std::string(field.shown.name) + " " + std::to_string(ShownNumber(field.shown.form, value));
}

// "TEXT (NOTE)", or TEXT alone without a note.
std::string WithNote(const std::string& text, const std::string& note) {
    return note.empty() ? text : text + " (" + note + ")";
}

// A number, the dialog's number after it where that is another; then `more`.
std::string NumberText(const RecordField& field, int32_t value, const std::string& more = "") {
    std::string note = field.shown.name ? ShownText(field, value) : "";
    if (!more.empty()) note += (note.empty() ? "" : "; ") + more;
    return WithNote(std::to_string(value), note);
}

// A COLORREF 0x00BBGGRR as a person writes it, #RRGGBB; a damaged one with
// its high byte set as the number it is.
std::string ColorText(uint32_t color) {
    char text[16];
    if (color > 0x00FFFFFF) std::snprintf(text, sizeof text, "0x%08X", unsigned(color));
    else std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(color & 0xFF),
                       unsigned(color >> 8 & 0xFF), unsigned(color >> 16 & 0xFF));
    return text;
}

// A stored element as the dialog's range and a run's handling see it: the
// numbers and check boxes signed, the colours and choices as they stand.
int64_t StoredValue(const RecordField& field, const std::vector<uint8_t>& record, int32_t index) {
    if (field.kind == kFieldNumber || field.kind == kFieldCheck)
        return SignedElement(field, record, index);
    return FieldElement(field, record.data(), index);
}

bool InDialogRange(const RecordField& field, int64_t value) {
    return value >= field.minimum && value <= field.maximum;
}

std::string DialogRangeText(const RecordField& field) {
    if (field.kind == kFieldColor || field.kind == kFieldCustomColors)
        return ColorText(uint32_t(field.minimum)) + ".." + ColorText(uint32_t(field.maximum));
    return std::to_string(field.minimum) + ".." + std::to_string(field.maximum);
}

// For a value the dialog cannot produce: its range, and what a run makes of
// the value, as the plug-in's table says.
std::string DamagedNote(const RecordField& field, int64_t value) {
    const DamagedRun& run = field.damaged;
    const std::string outside = "outside " + DialogRangeText(field) + "; ";
    if (value >= run.lowest && value <= run.highest)
        return outside + (run.standing ? run.standing : "runs as it stands");
    const bool below = value < run.lowest;
    switch (below ? run.below : run.above) {
        case kBeyondHeld: {
            const int32_t held = below ? run.lowest : run.highest;
            return outside + "runs as " + std::to_string(held) +
                   (field.shown.name ? ", " + ShownText(field, held) : "");
        }
        case kBeyondLowBytes: return outside + "runs as " + ColorText(uint32_t(value) & 0x00FFFFFF);
        case kBeyondSaid: break;
    }
    return outside + run.said;
}

// A stored value in the form that the field's listing shows.
std::string ValueText(const RecordField& field, const std::vector<uint8_t>& record, int32_t index) {
    const uint32_t raw = FieldElement(field, record.data(), index);
    const int64_t value = StoredValue(field, record, index);
    const std::string damaged = InDialogRange(field, value) ? "" : DamagedNote(field, value);
    switch (field.kind) {
        case kFieldNumber: return NumberText(field, int32_t(value), damaged);
        case kFieldColor: return WithNote(ColorText(raw), damaged);
        case kFieldCustomColors: return ColorText(raw);
        case kFieldCheck:
            if (raw <= 1) return raw ? "on" : "off";
            return WithNote(std::to_string(value), damaged);
        case kFieldChoice:
            if (raw <= uint32_t(field.maximum)) return field.labels[raw];
            return WithNote(std::to_string(raw), damaged);
        case kFieldReserved: break;
    }
    std::string hex;
    char pair[3];
    for (int32_t i = 0; i < field.bytes; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", unsigned(record[size_t(field.offset + i)]));
        hex += pair;
    }
    return hex;
}

// A field without a default keeps, when there is no file, what the record
// held: zero in a freshly loaded plug-in.
std::string DefaultText(const RecordField& field) {
    if (!field.hasDefault) return "none";
    switch (field.kind) {
        case kFieldNumber: return NumberText(field, int32_t(field.defaultValue));
        case kFieldColor: return ColorText(field.defaultValue);
        case kFieldCustomColors: return "all " + ColorText(field.defaultValue);
        case kFieldCheck: return field.defaultValue ? "on" : "off";
        case kFieldChoice: return field.labels[field.defaultValue];
        case kFieldReserved: break;
    }
    return "none";
}

// The numbers the dialog shows over the field's range: "2..10", or the
// first two and the last where they step by more than one, "1, 3, .., 15".
std::string ShownRangeText(const RecordField& field) {
    const uint32_t first = ReadoutOf(field.shown.form, field.minimum);
    const uint32_t last = ReadoutOf(field.shown.form, field.maximum);
    const std::string ends = std::to_string(first) + ".." + std::to_string(last);
    if (field.maximum - field.minimum < 2) return ends;
    const uint32_t second = ReadoutOf(field.shown.form, field.minimum + 1);
    if (second == first + 1) return ends;
    return std::to_string(first) + ", " + std::to_string(second) + ", .., " + std::to_string(last);
}

// What a field takes, as its listing and its refusals say it.
std::string RangeText(const RecordField& field) {
    switch (field.kind) {
        case kFieldNumber: {
            std::string text = std::to_string(field.minimum) + ".." + std::to_string(field.maximum);
            if (field.shown.name)
                text += " (" + std::string(field.shown.name) + " " + ShownRangeText(field) + ")";
            return text;
        }
        case kFieldColor: return "any colour #RRGGBB";
        case kFieldCustomColors:
            return std::to_string(field.count) + " colours #RRGGBB, set one at a time as " +
                   std::string(field.name) + "[0.." + std::to_string(field.count - 1) + "]";
        case kFieldCheck: return "on or off (1 or 0)";
        case kFieldChoice: {
            std::string text;
            for (int32_t i = 0; i <= field.maximum; ++i)
                text += (i ? i == field.maximum ? " or " : ", " : "") + std::string(field.labels[i]);
            return text + " (or 0.." + std::to_string(field.maximum) + ")";
        }
        case kFieldReserved: break;
    }
    return "nothing: reserved, kept as it stands";
}

std::string FieldLine(const RecordField& field, const std::string& name, const std::string& value,
                      size_t nameWidth) {
    std::string line = name + std::string(nameWidth - name.size() + 2, ' ') + value;
    if (field.kind == kFieldReserved) return line + "  reserved, kept as it stands";
    return line + "  range " + RangeText(field) + "  default " + DefaultText(field);
}

// A field's value on its listing line: the custom colours all on one, with
// one note for those the dialog cannot produce.
std::string FieldValueText(const RecordField& field, const std::vector<uint8_t>& record) {
    if (field.kind != kFieldCustomColors) return ValueText(field, record, 0);
    bool same = true;
    std::string all, damaged;
    for (int32_t i = 0; i < field.count; ++i) {
        same = same && FieldElement(field, record.data(), i) == FieldElement(field, record.data(), 0);
        if (i) all += ' ';
        all += ValueText(field, record, i);
        const int64_t value = StoredValue(field, record, i);
        if (!InDialogRange(field, value)) damaged = DamagedNote(field, value);
    }
    return WithNote(same ? "all " + ValueText(field, record, 0) : all, damaged);
}

// A whole decimal number within int32, the whole text.
bool ParseNumber(const std::string& text, int64_t& value) {
    const char* end = text.data() + text.size();
    const char* begin = text.data() + (!text.empty() && text[0] == '+');
    const auto [stop, error] = std::from_chars(begin, end, value, 10);
    return !text.empty() && error == std::errc() && stop == end && value >= INT32_MIN &&
           value <= INT32_MAX;
}

bool ParseColor(const std::string& text, uint32_t& color) {
    if (text.size() != 7 || text[0] != '#') return false;
    if (!std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return std::isxdigit(c); }))
        return false;
    const uint32_t rgb = uint32_t(std::stoul(text.substr(1), nullptr, 16));
    color = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
    return true;
}

struct Refusal {
    std::string problem;
};

// The value within the field's range whose readout is `shown`.
uint32_t StoredForShown(const RecordField& field, int64_t shown) {
    for (int32_t value = field.minimum; value <= field.maximum; ++value)
        if (ReadoutOf(field.shown.form, value) == shown) return uint32_t(value);
    const bool inside = shown >= ReadoutOf(field.shown.form, field.minimum) &&
                        shown <= ReadoutOf(field.shown.form, field.maximum);
    throw Refusal{inside ? "not one the dialog shows" : "out of range"};
}

// The stored value for `text`, as the dialog could have produced it; a
// number given by its shown name as the dialog shows it.
uint32_t ParseValue(const RecordField& field, const std::string& text, bool shown) {
    const std::string lower = LowerCase(text);
    int64_t number = 0;
    switch (field.kind) {
        case kFieldNumber:
            if (!ParseNumber(text, number)) throw Refusal{"not a whole number"};
            if (shown) return StoredForShown(field, number);
            if (number < field.minimum || number > field.maximum) throw Refusal{"out of range"};
            return uint32_t(int32_t(number));
        case kFieldColor:
        case kFieldCustomColors: {
            uint32_t color = 0;
            if (!ParseColor(text, color)) throw Refusal{"not a colour #RRGGBB"};
            return color;
        }
        case kFieldCheck:
            if (lower == "on" || lower == "1") return 1;
            if (lower == "off" || lower == "0") return 0;
            throw Refusal{"not on or off"};
        case kFieldChoice:
            for (int32_t i = 0; i <= field.maximum; ++i)
                if (lower == LowerCase(field.labels[i])) return uint32_t(i);
            if (!ParseNumber(text, number)) throw Refusal{"not one of the choices"};
            if (number < 0 || number > field.maximum) throw Refusal{"out of range"};
            return uint32_t(number);
        case kFieldReserved: break;
    }
    throw Refusal{"not assignable"};
}

// A field named in any case by its own name or by its shown one.
struct NamedField {
    const RecordField* field;
    bool shown;
};

NamedField FindField(const RecordLayout& layout, const std::string& name) {
    const std::string lower = LowerCase(name);
    for (int32_t f = 0; f < layout.fieldCount; ++f) {
        const RecordField& field = layout.fields[f];
        if (lower == LowerCase(field.name)) return {&field, false};
        if (field.shown.name && lower == LowerCase(field.shown.name)) return {&field, true};
    }
    return {nullptr, false};
}

// Every name an assignable FIELD may be, the shown ones included.
std::vector<std::string> AssignableFieldNames(const RecordLayout& layout) {
    std::vector<std::string> names;
    for (int32_t f = 0; f < layout.fieldCount; ++f) {
        const RecordField& field = layout.fields[f];
        if (field.kind == kFieldReserved) continue;
        names.push_back(field.name);
        if (field.shown.name) names.push_back(field.shown.name);
    }
    return names;
}

std::string AssignableNames(const RecordLayout& layout) {
    std::string names;
    for (int32_t f = 0; f < layout.fieldCount; ++f) {
        const RecordField& field = layout.fields[f];
        if (field.kind == kFieldReserved) continue;
        if (!names.empty()) names += ", ";
        names += field.name;
        if (field.kind == kFieldCustomColors) names += "[N]";
        if (field.shown.name) names += " (or " + std::string(field.shown.name) + ")";
    }
    return names;
}

}  // namespace

std::optional<std::string> PluginSettingsPath(const std::string& pluginFolder, const std::string& fileName) {
    char path[kSettingsPathSize];
    if (!SettingsPath(path, pluginFolder.c_str(), fileName.c_str())) return std::nullopt;
    return std::string(path);
}

std::string LongPathText() {
    return "the path is longer than " + std::to_string(kSettingsPathSize - 1) + " characters";
}

// The settings file by the name that the plug-in's own calls give it, so
// that the host reads and writes the very file that the plug-in will.
static std::optional<std::string> PluginFileName(const fs::path& file) {
    return PluginSettingsPath(PluginFolderName(file.parent_path()), NameOf(file.filename()));
}

LoadedRecord LoadRecord(const RecordLayout& layout, const fs::path& file) {
    LoadedRecord record{std::vector<uint8_t>(size_t(layout.size), 0), -1};
    const std::optional<std::string> path = PluginFileName(file);
    // A path too long for the plug-in is a file that it cannot open.
    HANDLE in = path ? OpenSettingsFile(path->c_str()) : INVALID_HANDLE_VALUE;
    if (in == INVALID_HANDLE_VALUE) {
        std::error_code error;
        if (path && fs::is_regular_file(file, error))
            throw HostError(NameOf(file) + ": cannot read the settings");
        ApplyFieldDefaults(layout, record.bytes.data());
        return record;
    }
    // The plug-in reads the record's length; one byte more tells whether the
    // file is longer, and only then is its length asked for, so that a file
    // of any size is never read whole.
    std::vector<uint8_t> bytes(record.bytes.size() + 1);
    DWORD read = 0, high = 0;
    bool ok = ReadFile(in, bytes.data(), DWORD(bytes.size()), &read, nullptr);
    std::intmax_t length = read;
    if (ok && read == bytes.size()) {
        SetLastError(0);
        const DWORD low = GetFileSize(in, &high);
        ok = low != INVALID_FILE_SIZE || GetLastError() == 0;
        length = std::max(length, std::intmax_t((uint64_t(high) << 32) | low));
    }
    CloseHandle(in);
    if (!ok) throw HostError(NameOf(file) + ": cannot read the settings");
    std::copy_n(bytes.begin(), std::min(size_t(read), record.bytes.size()), record.bytes.begin());
    record.fileLength = length;
    return record;
}

std::vector<std::string> DescribeRecord(const RecordLayout& layout, const LoadedRecord& record,
                                        const fs::path& file) {
    std::vector<std::string> lines;
    const std::string size = std::to_string(layout.size);
    if (record.fileLength < 0)
        lines.push_back("from the defaults (no " + NameOf(file) + ")");
    else if (record.fileLength < layout.size)
        lines.push_back("from " + NameOf(file) + " (" + std::to_string(record.fileLength) +
                        " of " + size + " bytes; the rest zero)");
    else if (record.fileLength > layout.size)
        lines.push_back("from " + NameOf(file) + " (its first " + size + " of " +
                        std::to_string(record.fileLength) + " bytes)");
    else
        lines.push_back("from " + NameOf(file));

    size_t nameWidth = 0;
    for (int32_t f = 0; f < layout.fieldCount; ++f)
        nameWidth = std::max(nameWidth, std::string(layout.fields[f].name).size());
    for (int32_t f = 0; f < layout.fieldCount; ++f) {
        const RecordField& field = layout.fields[f];
        lines.push_back(FieldLine(field, field.name, FieldValueText(field, record.bytes), nameWidth));
    }
    return lines;
}

void AssignField(const RecordLayout& layout, std::vector<uint8_t>& record,
                 const std::string& assignment) {
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos)
        throw HostError(assignment + ": FIELD=VALUE expected");
    std::string name = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);

    // FIELD[INDEX]: one element of the custom colours.
    int64_t index = 0;
    const size_t bracket = name.find('[');
    const bool indexed = bracket != std::string::npos;
    if (indexed) {
        if (name.back() != ']' || !ParseNumber(name.substr(bracket + 1, name.size() - bracket - 2), index))
            throw HostError(assignment + ": FIELD[INDEX]=VALUE expected");
        name.resize(bracket);
    }
    const auto [field, shown] = FindField(layout, name);
    if (!field) {
        const std::optional<std::string> nearest = NearestName(name, AssignableFieldNames(layout));
        throw HostError(assignment + ": no field " + name + " in " + layout.settingsFileName +
                        (nearest ? " (did you mean " + *nearest + "?)" : "") +
                        "; its fields: " + AssignableNames(layout));
    }
    const std::string takes =
        shown ? "; " + std::string(field->shown.name) + " takes " + ShownRangeText(*field) + " (" +
                    field->name + " " + std::to_string(field->minimum) + ".." +
                    std::to_string(field->maximum) + ")"
              : "; " + std::string(field->name) + " takes " + RangeText(*field);
    if (field->kind == kFieldReserved) throw HostError(assignment + ": not assignable" + takes);
    if (field->kind == kFieldCustomColors && !indexed)
        throw HostError(assignment + ": needs an index" + takes);
    if (field->kind != kFieldCustomColors && indexed)
        throw HostError(assignment + ": " + name + " has no elements" + takes);
    if (index < 0 || index >= field->count)
        throw HostError(assignment + ": index out of range" + takes);
    try {
        SetFieldElement(*field, record.data(), int32_t(index), ParseValue(*field, value, shown));
    } catch (const Refusal& refusal) {
        throw HostError(assignment + ": " + refusal.problem + takes);
    }
}

std::string SaveErrorText(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return "the folder does not exist";
        case ERROR_ACCESS_DENIED: return "access denied";
        case ERROR_WRITE_PROTECT: return "the folder is read-only";
        case ERROR_SHARING_VIOLATION: return "the file is in use";
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_DISK_FULL: return "the disk is full";
        case ERROR_FILENAME_EXCED_RANGE: return "the path is too long";
        default: return "system error " + std::to_string(error);
    }
}

// What a plug-in cannot save to, whatever the system says of it.
static std::optional<std::string> UnusablePath(const fs::path& file) {
    std::error_code error;
    if (!PluginFileName(file)) return LongPathText();
    if (fs::is_directory(fs::symlink_status(file, error))) return NameOf(file) + " is a folder";
    return std::nullopt;
}

void SaveRecord(const std::vector<uint8_t>& record, const fs::path& file) {
    if (const std::optional<std::string> reason = UnusablePath(file))
        throw HostError("settings not saved: " + *reason);
    if (const DWORD error = WriteSettingsFile(PluginFileName(file)->c_str(), record.data(), DWORD(record.size())))
        throw HostError("settings not saved: " + SaveErrorText(error));
}

std::string SaveFailure(const fs::path& file, int32_t size) {
    if (const std::optional<std::string> reason = UnusablePath(file)) return *reason;
    const std::vector<uint8_t> probe(size_t(size), 0);
    if (const DWORD error = TrySettingsFile(PluginFileName(file)->c_str(), probe.data(), DWORD(probe.size())))
        return SaveErrorText(error);
    return "the plug-in could not write the file";
}
