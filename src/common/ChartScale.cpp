/*
 * Builds a value axis that takes in zero, with a step of 1, 2, 5 or 10 times a power of ten that
 * is at least the span divided by the intervals.
 */
#include "common/ChartScale.h"

#include <algorithm>
#include <cmath>

ChartScale ChartScale::around(double lo, double hi, int intervals)
{
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return {};
    // Only two zero bounds reach this after widening; a span of one keeps log10 finite.
    if (hi - lo <= 0)
        hi = lo + 1;
    intervals = std::max(intervals, 1);
    const double raw = (hi - lo) / intervals;
    // Example: lo 0, hi 853, five intervals gives raw 170.6, magnitude 100 and fraction 1.706, so
    // the step is 200; first 0 and last 5 give an axis from 0 to 1000 with 6 ticks.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / magnitude;
    // A hair of slack so that 2.0000000001 (binary noise) still counts as 2.
    const double step = magnitude * (fraction <= 1 + 1e-9 ? 1 : fraction <= 2 + 1e-9 ? 2 : fraction <= 5 + 1e-9 ? 5 : 10);
    ChartScale s;
    const double first = std::floor(lo / step + 1e-9);
    const double last = std::ceil(hi / step - 1e-9);
    s.min = first * step;
    s.max = last * step;
    s.tickCount = int(std::lround(last - first)) + 1;
    // A step of 0.2 needs one decimal and 0.05 needs two.
    s.decimals = step >= 1 ? 0 : int(std::ceil(-std::log10(step) - 1e-9));
    return s;
}
