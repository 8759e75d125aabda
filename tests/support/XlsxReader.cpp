/*
 * Reads back the first sheet of an .xlsx file by running unzip on its members and parsing the XML
 * with QXmlStreamReader. Shared strings are read first, so that cells of type "s" can be replaced
 * by their text. Each cell then goes into cells by reference with its type and value, and picture
 * anchors from the first drawing go into pictures. XlsxContents answers questions on cell types,
 * the last row and where pictures start; ok is set only when the sheet was extracted and parsed
 * without error.
 */
#include "XlsxReader.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

// unzip -p writes the member's bytes to standard output; a missing member, a run over 30 seconds
// or a nonzero exit fails, with unzip's standard error in *error when given.
bool extract(const QString& zip, const QString& member, QByteArray* out, QString* error)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("unzip -p %1 %2 failed: %3")
                         .arg(zip, member, QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    *out = p.readAllStandardOutput();
    return true;
}

// Turns a zero-based column into letters: 0 gives A, 25 gives Z, 26 gives AA. Trace 27: col
// becomes 28, r = 1 gives B, col becomes 1, r = 0 gives A, so "AB".
QString columnLetters(int col)
{
    QString s;
    ++col;
    while (col > 0) {
        const int r = (col - 1) % 26;
        s.prepend(QChar(u'A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

} // namespace

bool XlsxContents::isText(const QString& ref) const
{
    // A missing cell has an empty type and so is not text.
    const QString t = cells.value(ref).type;
    return t == QLatin1String("s") || t == QLatin1String("str") || t == QLatin1String("inlineStr");
}

bool XlsxContents::isNumber(const QString& ref) const
{
    // readXlsx stores a cell with no t attribute as "n".
    return cells.contains(ref) && cells.value(ref).type == QLatin1String("n");
}

int XlsxContents::lastRow() const
{
    // The trailing digits of each reference, e.g. "C12" gives 12; with no cells the result is 0.
    static const QRegularExpression digits(QStringLiteral("(\\d+)$"));
    int last = 0;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        last = qMax(last, digits.match(it.key()).captured(1).toInt());
    return last;
}

QStringList XlsxContents::pictureCells() const
{
    QStringList out;
    // Anchors count from 0, so column 1, row 0 gives "B1".
    for (const Anchor& a : pictures)
        out << columnLetters(a.column) + QString::number(a.row + 1);
    return out;
}

bool xlsxReaderAvailable()
{
    // Only checks that unzip can be found on the path.
    return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty();
}

XlsxContents readXlsx(const QString& path)
{
    XlsxContents out;
    if (!xlsxReaderAvailable()) {
        out.error = QStringLiteral("the program unzip is missing (Debian package unzip)");
        return out;
    }
    QByteArray sheetXml, stringsXml, drawingXml;
    // The sheet is required; the shared strings and the drawing are optional, and a failed extract
    // leaves their byte arrays empty.
    if (!extract(path, QStringLiteral("xl/worksheets/sheet1.xml"), &sheetXml, &out.error))
        return out;
    QString ignored;
    extract(path, QStringLiteral("xl/sharedStrings.xml"), &stringsXml, &ignored);
    extract(path, QStringLiteral("xl/drawings/drawing1.xml"), &drawingXml, &ignored);

    QStringList shared;
    {
        QXmlStreamReader x(stringsXml);
        QString current;
        bool inItem = false;
        while (!x.atEnd()) {
            x.readNext();
            // The text of every t inside one si is joined, so rich text in several runs becomes
            // one string.
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (inItem && x.isStartElement() && x.name() == QLatin1String("t")) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                shared << current;
                inItem = false;
            }
        }
    }
    {
        QXmlStreamReader x(sheetXml);
        QString ref, type;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("c")) {
                ref = x.attributes().value(QLatin1String("r")).toString();
                // A cell with no t attribute is taken as a number.
                type = x.attributes().value(QLatin1String("t")).toString();
                if (type.isEmpty())
                    type = QStringLiteral("n");
            } else if (x.isStartElement() && (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))) {
                QString v = x.readElementText();
                // For "s" the value is an index into the shared strings; an index out of range
                // gives an empty string.
                if (type == QLatin1String("s"))
                    v = shared.value(v.toInt());
                // A cell with neither v nor t is never inserted, so isText and isNumber are false
                // for it.
                out.cells.insert(ref, {type, v});
            }
        }
        // Only a parse error in the sheet fails the read; errors in the shared strings or the
        // drawing are not checked.
        if (x.hasError()) {
            out.error = x.errorString();
            return out;
        }
    }
    {
        QXmlStreamReader x(drawingXml);
        XlsxContents::Anchor anchor;
        bool inFrom = false;
        bool inTo = false;
        // With no drawing the loop never runs and pictures stays empty.
        while (!drawingXml.isEmpty() && !x.atEnd()) {
            x.readNext();
            const auto name = x.name();
            if (x.isStartElement() && name == QLatin1String("from")) {
                inFrom = true;
                // Each from starts a fresh anchor, so no field carries over from the previous
                // picture.
                anchor = {};
            } else if (x.isEndElement() && name == QLatin1String("from")) {
                inFrom = false;
            } else if (x.isStartElement() && name == QLatin1String("to")) {
                inTo = true;
            } else if (x.isEndElement() && name == QLatin1String("to")) {
                inTo = false;
            } else if ((inFrom || inTo) && x.isStartElement() && name == QLatin1String("col")) {
                (inFrom ? anchor.column : anchor.toColumn) = x.readElementText().toInt();
            } else if ((inFrom || inTo) && x.isStartElement() && name == QLatin1String("row")) {
                (inFrom ? anchor.row : anchor.toRow) = x.readElementText().toInt();
            } else if (x.isStartElement() && name == QLatin1String("blip")) {
                // The relationship id of the picture's image, from r:embed.
                anchor.mediaTarget = x.attributes().value(QLatin1String("r:embed")).toString();
            } else if (x.isEndElement()
                       && (name == QLatin1String("twoCellAnchor") || name == QLatin1String("oneCellAnchor"))) {
                // The anchor is added when its twoCellAnchor or oneCellAnchor closes; a one-cell
                // anchor has no to, so toColumn and toRow keep the values from the reset.
                out.pictures << anchor;
            }
        }
    }
    // Reached only when the sheet was extracted and parsed without error.
    out.ok = true;
    return out;
}
