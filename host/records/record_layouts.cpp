#include "host/records/record_layouts.h"

#include <algorithm>
#include <array>

#include "roster/ormel_roster.h"

namespace {

// The layout of every plug-in in the roster that keeps settings.
constexpr size_t kLayoutCount =
    size_t(std::count_if(std::begin(kRoster), std::end(kRoster), [](const RosterPlugin& p) { return p.layout; }));

constexpr std::array<const RecordLayout*, kLayoutCount> kLayouts = [] {
    std::array<const RecordLayout*, kLayoutCount> layouts{};
    size_t next = 0;
    for (const RosterPlugin& plugin : kRoster)
        if (plugin.layout) layouts[next++] = plugin.layout;
    return layouts;
}();

}  // namespace

const RecordLayout* RecordLayoutFor(const std::string& settingsFileName) {
    for (const RecordLayout* layout : kLayouts)
        if (settingsFileName == layout->settingsFileName) return layout;
    return nullptr;
}

std::span<const RecordLayout* const> KnownRecordLayouts() { return kLayouts; }
