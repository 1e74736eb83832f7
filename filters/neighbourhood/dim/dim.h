// Dim: every channel the smaller of its value and its star mean, so that dark
// colours bleed into their surroundings.
#pragma once

#include "filters/neighbourhood/dim/dim_settings.h"
#include "filters/neighbourhood/star.h"

// With one or two boxes checked, the checked channels keep their values;
// with none or all three, every channel is dimmed.
StarRun DimRun(const StarSettings& settings);
