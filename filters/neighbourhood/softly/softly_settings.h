// Softly's SettingsRecord, as ormel_08.dat stores it: range 1..8, default 3.
#pragma once

#include "filters/neighbourhood/star_settings.h"

inline constexpr auto& SoftlyFields = StarFields<8, 3>;
static_assert(FieldsFillRecord(SoftlyFields, sizeof(StarSettings)));

inline constexpr RecordLayout SoftlyLayout =
    LayoutOf("ormel_08.dat", sizeof(StarSettings), SoftlyFields);
