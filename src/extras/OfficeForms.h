#pragma once

#include "common/PaperFormat.h"
#include "common/PrintCanvas.h"

#include <QString>
#include <QStringList>

struct Session;

// The papers filled in by hand: an empty document of a slip type, the company letterhead
// and the office supplies requisition. Pure layouts, positions in twips.
namespace OfficeForms {

struct Heading
{
    QString unitName; // PrintUnitName
    QString address;  // PrintAddress
    QString phone;    // PrintPhone
    static Heading of(const Session& session);
};

// "yingyong": an empty document titled `title` on the 210x90 ("1") or 210x140 ("0") sheet.
// False, with nothing drawn, for any other paper.
bool drawBlankDocument(PrintCanvas& canvas, const QString& paperCode, const Heading& heading,
                       const QString& title, const QString& noteLine2);
bool hasBlankDocument(const QString& paperCode);
// The options of the blank document screen, in order, and the slip type each one sets
// (DefaultSlipType); optionOf finds the option of a stored type (-1 when none).
QStringList blankOptions();
QString slipTypeOf(int option);
int optionOf(const QString& slipType);

// "dayin7": the three heading texts centred, ruled off across the sheet (A4).
void drawLetterhead(PrintCanvas& canvas, const Heading& heading);
PaperFormat letterheadPaper();

// "dayin8": the requisition form on the 210x140 sheet.
void drawRequisition(PrintCanvas& canvas, const QString& unitName);
PaperFormat requisitionPaper();

} // namespace OfficeForms
