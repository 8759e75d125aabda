/*
 * Checks that ChartScale::around turns the lowest and highest bar values into an axis with round
 * ends, a tick count and label decimals. In every case listed, zero stays on the axis, and an
 * all-zero range still gets a usable 0 to 1 scale with six ticks.
 */
#include "common/ChartScale.h"

#include <gtest/gtest.h>

TEST(ChartScaleTest, RoundTicksThatTakeInEveryBar)
{
    const struct
    {
        double lo, hi;
        double min, max;
        int ticks, decimals;
    } cases[] = {
        {0, 297, 0, 300, 4, 0},      // not 0, 85.4, 170.8 … 341.5
        {0, 175, 0, 200, 5, 0},
        {0, 14, 0, 15, 4, 0},
        {-50, 100, -50, 100, 4, 0},  // a month of returns reaches below zero
        {-20, -5, -20, 0, 5, 0},     // only negative bars: zero stays on the axis
        {0, 1.4, 0, 1.5, 4, 1},
        {0, 0.03, 0, 0.03, 4, 2},
        {0, 0, 0, 1, 6, 1},          // all zero
        {0, 12000, 0, 15000, 4, 0},
    };
    for (const auto& c : cases) {
        const ChartScale s = ChartScale::around(c.lo, c.hi);
        EXPECT_DOUBLE_EQ(s.min, c.min) << c.lo << ".." << c.hi;
        EXPECT_NEAR(s.max, c.max, 1e-9) << c.lo << ".." << c.hi;
        EXPECT_EQ(s.tickCount, c.ticks) << c.lo << ".." << c.hi;
        EXPECT_EQ(s.decimals, c.decimals) << c.lo << ".." << c.hi;
    }
}
