#include "host/records/kept_record.h"

#include "host/file_names.h"
#include "host/host_error.h"
#include "host/lower_case.h"
#include "host/records/record_layouts.h"

namespace fs = std::filesystem;

// The module's file name in lower case, without extension, plus ".dat".
static std::string SettingsFileNameOf(const fs::path& module) { return LowerCase(NameOf(module.stem())) + ".dat"; }

KeptRecord RecordKeptBy(const fs::path& module) {
    const std::string fileName = SettingsFileNameOf(module);
    return {fileName, RecordLayoutFor(fileName)};
}

const RecordLayout& KnownLayoutOf(const fs::path& module) {
    const KeptRecord kept = RecordKeptBy(module);
    if (!kept.layout)
        throw HostError(NameOf(module.stem()) + ": no settings that ormel-host knows (no " + kept.settingsFileName +
                        ")");
    return *kept.layout;
}
