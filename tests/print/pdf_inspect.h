#pragma once

// Reads what the tests need from a PDF that Qt wrote (page objects and media boxes are
// plain text there, only the content streams are compressed).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>

inline QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline int pdfPageCount(const QByteArray& pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int pages = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++pages;
    return pages;
}

// Every page's /MediaBox as width x height in points.
inline QList<QSizeF> pdfMediaBoxes(const QByteArray& pdf)
{
    static const QRegularExpression box(QStringLiteral(
        "/MediaBox\\s*\\[\\s*([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s*\\]"));
    QList<QSizeF> out;
    auto it = box.globalMatch(QString::fromLatin1(pdf));
    while (it.hasNext()) {
        const auto m = it.next();
        out.append({m.captured(3).toDouble() - m.captured(1).toDouble(),
                    m.captured(4).toDouble() - m.captured(2).toDouble()});
    }
    return out;
}

inline QSizeF mmToPoints(const QSizeF& mm)
{
    return mm / 25.4 * 72;
}
