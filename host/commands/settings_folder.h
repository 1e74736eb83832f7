// The settings folder that the host hands to a plug-in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

// The folder that `run` hands to the plug-in, named in UTF-8 as workers are
// handed it. One of the run's own, where it needs one, is empty for the
// defaults or holds the record with the run's changes (--set), and is
// removed with everything in it when the run is over.
struct RunSettingsFolder {
    std::string folder;
    // The run's own folder and the record in it; empty when the run has none.
    std::filesystem::path temporary;
    std::filesystem::path record;

    RunSettingsFolder() = default;
    RunSettingsFolder(const RunSettingsFolder&) = delete;
    RunSettingsFolder& operator=(const RunSettingsFolder&) = delete;
    ~RunSettingsFolder();
};

// The folder for a run of the plug-in at `module` with the settings in `dir`
// (as SettingsFolder takes it) changed by `assignments` (FIELD=VALUE). When
// the plug-in will run on its defaults for want of a folder, one line on
// standard error says so. Throws HostError for a change that the record's
// layout refuses, or for a plug-in whose layout ormel-host does not know.
void PrepareRunSettings(RunSettingsFolder& settings, const std::optional<std::string>& dir,
                        const std::vector<std::string>& assignments, const std::filesystem::path& module);
