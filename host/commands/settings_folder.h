// The settings folder that the host hands to a plug-in, and the record
// layout of a plug-in's settings file in it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "frame/record_fields.h"

// `dir` with a separator at its end (the plug-in appends its file name to
// it unchanged), or the per-user default folder. An empty `dir` stays the
// current folder.
std::string SettingsFolder(const std::optional<std::string>& dir);

// Says on standard error, in one line, when a plug-in cannot read its
// settings in `folder` (as SettingsFolder gives it) and so runs on its
// defaults: a missing folder, a file in its place, no access, or a path to
// the file of `layout` (when the host knows one) too long for the plug-in.
void NoteUnreadableFolder(const std::string& folder, const RecordLayout* layout);

// Creates `folder` and the folders above it that are missing, for a save;
// throws HostError "FOLDER: cannot create the settings folder (REASON)".
void CreateSettingsFolder(const std::string& folder);

// The layout of the settings file that the plug-in at `module` keeps;
// throws HostError when the host does not know one.
const RecordLayout& SettingsLayoutOf(const std::filesystem::path& module);
