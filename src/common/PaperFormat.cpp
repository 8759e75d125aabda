/*
 * Converts between twips and millimetres through 1440 twips and 25.4 mm per inch, and gives the
 * slip papers their sizes. For example, mmToTwips(210) is 11905.5 rounded to 11906.
 */
#include "common/PaperFormat.h"

#include <QtMath>

#include <cmath>

#include <algorithm>

namespace {
constexpr double MmPerInch = 25.4;
constexpr double TicketWidthMm = 80;
constexpr double TicketMinLengthMm = 60;
constexpr double TicketTearOffMm = 15;
}

double twipsToMm(int twips)
{
    return twips * MmPerInch / TwipsPerInch;
}

int mmToTwips(double mm)
{
    return qRound(mm * TwipsPerInch / MmPerInch);
}

QSize PaperFormat::sizeTwips() const
{
    return {mmToTwips(sizeMm.width()), mmToTwips(sizeMm.height())};
}

std::optional<PaperFormat> paperFormatFor(const QString& code)
{
    static const PaperFormat formats[] = {
        {QStringLiteral("1"), {210, 90}},
        {QStringLiteral("0"), {210, 140}},
        {QStringLiteral("2"), {140, 90}},
        {QStringLiteral("3"), {105, 90}},
        {TicketPaperCode, {TicketWidthMm, 200}},
    };
    for (const auto& format : formats)
        if (format.code == code)
            return format;
    return std::nullopt;
}

PaperFormat ticketPaper(int contentBottomTwips)
{
    const double length = std::max(TicketMinLengthMm, twipsToMm(contentBottomTwips) + TicketTearOffMm);
    // Worked example: contentBottomTwips 5000 is 88.19 mm, plus 15 makes 103.19, rounded up to 104
    // mm; a bottom of 0 gives the 60 mm minimum.
    return {TicketPaperCode, {TicketWidthMm, std::ceil(length)}};
}
