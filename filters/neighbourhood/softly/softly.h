// Softly: every checked channel the larger of its value and its star mean, so
// that light colours glow into their surroundings.
#pragma once

#include "filters/neighbourhood/softly/softly_settings.h"
#include "filters/neighbourhood/star.h"

// Unchecked channels keep their values.
StarRun SoftlyRun(const StarSettings& settings);
