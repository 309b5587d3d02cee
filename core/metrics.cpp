// The number rules the dispatcher and the painter share.
#include "core/metrics.h"

#include <cmath>
#include <limits>

int16_t RoundHalfEven(double x) {
    if (std::isnan(x)) return 0;
    // nearbyint rounds exact halves to even in the default rounding mode.
    const double rounded = std::nearbyint(x);
    if (rounded <= std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    if (rounded >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    return static_cast<int16_t>(rounded);
}
