/*
 * Maps a product name to a picture path in the image folder and moves a picture along when its
 * product is renamed. fileNameFor escapes the unsafe characters, and the other functions build on
 * it.
 */
#include "masterdata/ProductImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ProductImages {

QString fileNameFor(const QString& productName)
{
    QString out;
    out.reserve(productName.size() + 4);
    for (const QChar ch : productName) {
        const ushort u = ch.unicode();
        if (u < 0x20 || u == 0x7f || ch == QLatin1Char('/') || ch == QLatin1Char('\\')
            || ch == QLatin1Char('%')) {
            // Writes the character as % plus two upper-case hex digits, e.g. '/' gives "%2F" and
            // '%' gives "%25". Every character escaped here is below 0x80, so two digits always
            // suffice.
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        } else {
            out += ch;
        }
    }
    return out + QStringLiteral(".jpg");
}

QString pathFor(const QString& imageDir, const QString& productName)
{
    return QDir(imageDir).filePath(fileNameFor(productName));
}

QString existingPathFor(const QString& imageDir, const QString& productName)
{
    // A blank name never gives a path, so it cannot match a stray ".jpg".
    if (productName.trimmed().isEmpty())
        return {};
    const QString path = pathFor(imageDir, productName);
    return QFileInfo(path).isFile() ? path : QString();
}

bool follow(const QString& imageDir, const QString& oldName, const QString& newName)
{
    const QString from = existingPathFor(imageDir, oldName);
    if (from.isEmpty())
        return true;
    const QString to = pathFor(imageDir, newName);
    if (from == to)
        return true;
    // Refuses when a file already holds the new name, so another product's picture is never
    // replaced.
    return !QFileInfo::exists(to) && QFile::rename(from, to);
}

} // namespace ProductImages
