#pragma once

#include "common/ChartScale.h"

#include <QValueAxis>

// Puts a bar chart's value axis on round ticks that take in every bar, negative ones too.
inline void setRoundRange(QValueAxis* axis, double lo, double hi)
{
    const ChartScale s = ChartScale::around(lo, hi);
    axis->setRange(s.min, s.max);
    axis->setTickCount(s.tickCount);
    axis->setLabelFormat(QStringLiteral("%.") + QString::number(s.decimals) + QStringLiteral("f"));
}
