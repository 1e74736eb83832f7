/*
 * Joins the Dim filter and the shared star dialog at compile time.
 */
#include "filters/neighbourhood/dim/dim_filter.h"
#include "filters/neighbourhood/star_dialog.h"
#include "frame/plugin.h"

constexpr PluginDescription Plugin = PaddedFilterPlugin<DimFilter>(20, &StarDialog<DimFields>);
