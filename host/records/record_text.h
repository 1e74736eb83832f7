// A plug-in's settings record as a person reads and writes it: loaded as the
// plug-in loads it, listed field by field, changed by FIELD=VALUE, saved as
// the plug-in saves it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frame/record_fields.h"
#include "platform/win32.h"

struct LoadedRecord {
    std::vector<uint8_t> bytes;
    // The file's whole length, or -1 when there was no regular file to open (the
    // defaults then fill the record).
    std::intmax_t fileLength;
};

// The settings file's path as the plug-in forms it (SettingsPath) from the
// folder name that it is handed, or nothing when that is too long for the
// plug-in, which then runs on its defaults and saves nothing.
std::optional<std::string> PluginSettingsPath(const std::string& pluginFolder, const std::string& fileName);

// Why such a path is not used: "the path is longer than 255 characters".
std::string LongPathText();

// The record as the plug-in loads it from `file` into its zero-filled
// record: the first record-length bytes of the file, or the defaults when
// there is no file. Throws HostError when a file is there but cannot be read.
LoadedRecord LoadRecord(const RecordLayout& layout, const std::filesystem::path& file);

// One line saying where the values came from, then one line per field:
// name, value, range, default.
std::vector<std::string> DescribeRecord(const RecordLayout& layout, const LoadedRecord& record,
                                        const std::filesystem::path& file);

// Applies one FIELD=VALUE (FIELD[INDEX]=VALUE for a custom colour) to the
// record; throws HostError naming the field and what it takes, the record
// then unchanged.
void AssignField(const RecordLayout& layout, std::vector<uint8_t>& record,
                 const std::string& assignment);

// Writes the whole record as a plug-in saves it (WriteSettingsFile), so that
// a failure leaves the former file as it was; throws HostError "settings not
// saved: REASON" when it cannot.
void SaveRecord(const std::vector<uint8_t>& record, const std::filesystem::path& file);

// Why a save of a `size`-byte record to `file` does not happen, found by
// trying all of it but the final move: REASON as SaveRecord gives it.
std::string SaveFailure(const std::filesystem::path& file, int32_t size);

// A system error of a save as a person reads it, alike on every system.
std::string SaveErrorText(DWORD error);
