// What the plug-ins of the star filters share: the record, the run derived
// from it, and the padded image driver's margin and row step.
#pragma once

#include "filters/neighbourhood/star.h"
#include "filters/neighbourhood/star_settings.h"
#include "frame/padded_driver.h"

// The module-level SettingsRecord.
extern StarSettings StarRecord;

// The plug-in's own rule from its record to the run (Dim's or Softly's).
StarRun StarRunOf(const StarSettings& settings);

// Derives the run from the freshly loaded record.
void PrepareStarRun();

extern const PaddedImageFilter StarPadded;
