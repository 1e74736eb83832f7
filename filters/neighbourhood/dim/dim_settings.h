// Dim's SettingsRecord, as ormel_09.dat stores it: range 1..6, default 1.
#pragma once

#include "filters/neighbourhood/star_settings.h"

inline constexpr auto& DimFields = StarFields<6, 1>;
static_assert(FieldsFillRecord(DimFields, sizeof(StarSettings)));

inline constexpr RecordLayout DimLayout =
    LayoutOf("ormel_09.dat", sizeof(StarSettings), DimFields);
