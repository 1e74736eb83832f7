/*
 * Finds a layout in the roster's table by exact, case-sensitive settings file name; the first
 * match wins.
 */
#include "host/records/record_layouts.h"

#include "roster/ormel_roster.h"

const RecordLayout* RecordLayoutFor(const std::string& settingsFileName) {
    for (const RecordLayout* layout : kRosterLayouts)
        if (settingsFileName == layout->settingsFileName) return layout;
    return nullptr;
}

std::span<const RecordLayout* const> KnownRecordLayouts() { return kRosterLayouts; }
