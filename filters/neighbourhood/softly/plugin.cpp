/*
 * Pairs the larger-of-mean filter with a star dialog bound to SoftlyFields.
 */
#include "filters/neighbourhood/softly/softly_filter.h"
#include "filters/neighbourhood/star_dialog.h"
#include "frame/plugin.h"

constexpr PluginDescription Plugin = PaddedFilterPlugin<SoftlyFilter>(22, &StarDialog<SoftlyFields>);
