#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

inline constexpr int TwipsPerInch = 1440;
inline constexpr int TwipsPerPoint = 20;

double twipsToMm(int twips);
int mmToTwips(double mm);

// A sheet the slips are printed on, width x height as the sheet goes through the printer.
struct PaperFormat
{
    QString code;
    QSizeF sizeMm;

    QSize sizeTwips() const;
    friend bool operator==(const PaperFormat&, const PaperFormat&) = default;
};

// The code under which the till ticket's roll is looked up.
inline const QString TicketPaperCode = QStringLiteral("ticket");

// The pre-cut slip sheets "1" 210x90, "0" 210x140, "2" 140x90, "3" 105x90 (mm) and the
// 80 mm ticket roll (200 mm long); any other code has no paper.
std::optional<PaperFormat> paperFormatFor(const QString& code);

// A ticket only as long as its content (lowest drawn y in twips) plus a tear-off margin,
// so that a long ticket is not cut and a short one wastes no roll.
PaperFormat ticketPaper(int contentBottomTwips);
