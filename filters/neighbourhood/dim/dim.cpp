/*
 * Turns Dim's range and check boxes into a star run that takes the smaller value.
 */
#include "filters/neighbourhood/dim/dim.h"

StarRun DimRun(const StarSettings& settings) {
    const bool red = settings.effectRed != 0, green = settings.effectGreen != 0,
               blue = settings.effectBlue != 0;
    // All three boxes checked make every keep flag false, the same as none checked.
    return StarRunFor(settings.range, false, blue && !(red && green), green && !(red && blue),
                      red && !(green && blue));
}
