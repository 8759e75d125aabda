#pragma once

// The value axis of a bar chart: from a round number to a round number on round steps
// (1, 2 or 5 × 10^n), with zero on it, so the ticks read 0, 100, 200 … and never
// 170.8, 341.5. Drawing only: the figures themselves stay exact elsewhere.
struct ChartScale
{
    double min = 0;
    double max = 1;
    int tickCount = 2;
    int decimals = 0; // what a tick label needs

    // At most `intervals` steps between lo and hi (both widened to take in zero).
    static ChartScale around(double lo, double hi, int intervals = 5);
};
