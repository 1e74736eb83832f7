/*
 * Turns Softly's range and check boxes into a star run that takes the larger value.
 */
#include "filters/neighbourhood/softly/softly.h"

StarRun SoftlyRun(const StarSettings& settings) {
    // The flags say keep, hence the tests for 0, in the order blue, green, red.
    return StarRunFor(settings.range, true, settings.effectBlue == 0, settings.effectGreen == 0,
                      settings.effectRed == 0);
}
