// The settings records of the plug-ins that ormel-host knows by name: the
// same field tables that the plug-ins are built from.
#pragma once

#include <span>
#include <string>

#include "frame/record_fields.h"

// The layout whose settings file is `settingsFileName` (ormel_NN.dat), or null.
const RecordLayout* RecordLayoutFor(const std::string& settingsFileName);

// Every layout that ormel-host knows.
std::span<const RecordLayout* const> KnownRecordLayouts();
