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

bool ScrollThumbGeometry(int min, int max, int page, int value, int track, int16_t& length, int16_t& offset) {
    const double range = static_cast<double>(max) - min + page;
    if (range == 0) return false;
    if (track == 0) {
        // The ratio range / track grows without bound as the track shrinks:
        // page / r and (value - min) / r go to 0.
        length = 2;
        offset = 1;
        return true;
    }
    const double ratio = range / track;
    length = RoundHalfEven(page / ratio + 2);
    offset = RoundHalfEven((value - min) / ratio + 1);
    return true;
}

int ScrollTrackValue(int mouse, int start, int min, int max, int page, int track, int value) {
    const double range = static_cast<double>(max) - min + page;
    if (range == 0 || track == 0) return value;
    const double ratio = range / track;
    const double thumb = RoundHalfEven(page / ratio);
    return RoundHalfEven((mouse - thumb / 2 - start) * ratio + min);
}
