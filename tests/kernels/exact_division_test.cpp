#include <gtest/gtest.h>

#include "filters/exact_division.h"

namespace {

// The quotient changes only at multiples of the divisor: every numerator
// beside each multiple, for every divisor the vector forms can be given.
TEST(ExactDivisor, EveryDivisorAtEveryStepOfItsQuotient) {
    for (uint32_t q = 2; q < 65536; ++q) {
        const ExactDivisor d = ExactDivisorFor(int32_t(q));
        for (uint32_t multiple = 0; multiple < 65536; multiple += q) {
            for (uint32_t n : {multiple - 1, multiple, multiple + q - 1}) {
                if (n >= 65536) continue;
                ASSERT_EQ(ExactQuotient(d, n), n / q) << n << " / " << q;
            }
        }
        ASSERT_EQ(ExactQuotient(d, 65535), 65535 / q) << q;
    }
}

}  // namespace
