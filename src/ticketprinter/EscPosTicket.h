#pragma once

#include "ticketprinter/TicketContent.h"
#include "ticketprinter/TicketPrinterSettings.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QString>

// The till ticket for a thermal printer: its rows laid out in the printer's columns, then
// either text in the printer's Chinese font or one picture of the rows.
class EscPosTicket
{
    Q_DECLARE_TR_FUNCTIONS(EscPosTicket)

public:
    struct Row
    {
        QString text;
        bool heading = false; // bold and double height
    };

    // The ticket's rows at `columns` characters (32 or 48): heading, number and time, the
    // lines with each name wrapped in its column and the figures right-aligned, total,
    // money handed over, change, debt and payee. No row is wider than `columns`.
    static QList<Row> rows(const TicketContent& ticket, int columns);
    // A short ticket that shows the printer prints the shop's Chinese and its width.
    static QList<Row> testRows(const QString& company, const QString& time, int columns);

    // The rows as the printer takes them, cut at the end: in text mode GB18030 in the
    // Chinese mode, in picture mode one raster picture of `settings.dots()` dots.
    static QByteArray encode(const QList<Row>& rows, const TicketPrinterSettings& settings);

    // The rows drawn as the picture mode prints them, black on white, `dots` wide.
    static QImage picture(const QList<Row>& rows, int dots, int columns);

    // `text` cut into pieces no wider than `width` columns, a character never split.
    static QStringList wrap(const QString& text, int width);
};
