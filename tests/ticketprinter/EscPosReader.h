/*
 * Parses an ESC/POS byte stream into what a printer would show: text lines, a list of named
 * commands and one picture built from the raster bands. readEscPos walks the bytes once with a
 * running index. Text bytes gather in a buffer that each line feed flushes into lines, decoded as
 * GB18030 while the FS & mode is on and as Latin-1 otherwise. Each recognised command appends its
 * name and arguments to commands. The first unknown or cut-short command sets error and ends the
 * walk. At the end the raster bands are copied one under another into picture.
 */
#pragma once

// Reads ESC/POS bytes back the way a printer would: text lines (GB18030 in the Chinese
// mode) and the commands, each named with its arguments; raster pictures are put together.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

struct EscPosRead
{
    QStringList lines;    // the printed text lines
    QStringList commands; // "init", "chinese on", "bold 1", "raster 48x256", "cut 66 0", ...
    QImage picture;       // the raster bands stacked, black where a dot prints
    QString error;        // empty when every byte was understood
};

inline EscPosRead readEscPos(const QByteArray& data)
{
    EscPosRead out;
    bool chinese = false;
    QByteArray text;
    QList<QImage> bands;
    // Bytes are read as unsigned, because QByteArray::at returns char, and comparisons with 0x80
    // and above need values from 0 to 255.
    const auto byte = [&](qsizetype i) { return quint8(data.at(i)); };
    // Checks that n bytes starting at i exist. On failure it records where the command began and
    // returns false, which ends the walk through the loop condition.
    const auto need = [&](qsizetype i, qsizetype n) {
        if (i + n > data.size()) {
            out.error = QStringLiteral("command cut short at %1").arg(i);
            return false;
        }
        return true;
    };
    qsizetype i = 0;
    // Branches that set error leave i where it is; this condition is what ends the loop after
    // them.
    while (i < data.size() && out.error.isEmpty()) {
        const quint8 b = byte(i);
        if (b == '\n') {
            // The mode in force at the line feed decides how the whole line is decoded, whatever
            // the mode was when its bytes arrived.
            out.lines.append(chinese ? QStringDecoder("GB18030").decode(text) : QString::fromLatin1(text));
            text.clear();
            ++i;
        } else if (b == 0x1b) {
            if (!need(i, 2))
                break;
            const quint8 c = byte(i + 1);
            if (c == '@') {
                out.commands.append(QStringLiteral("init"));
                // ESC @ resets the printer, so the Chinese mode is dropped along with it.
                chinese = false;
                i += 2;
            } else if ((c == 'E' || c == 'd') && need(i, 3)) {
                // ESC E n sets bold and ESC d n feeds n lines; in both the argument is the third
                // byte.
                out.commands.append((c == 'E' ? QStringLiteral("bold %1") : QStringLiteral("feed %1")).arg(byte(i + 2)));
                i += 3;
            } else if (c == 'p' && need(i, 5)) {
                // ESC p m t1 t2 drives the drawer pin, so all three argument bytes are kept, as in
                // "drawer 0 25 250".
                out.commands.append(QStringLiteral("drawer %1 %2 %3").arg(byte(i + 2)).arg(byte(i + 3)).arg(byte(i + 4)));
                i += 5;
            } else {
                out.error = QStringLiteral("unknown ESC %1 at %2").arg(c).arg(i);
            }
        } else if (b == 0x1c) {
            if (!need(i, 2))
                break;
            const quint8 c = byte(i + 1);
            if (c == '&' || c == '.') {
                // The mode decides how lines are decoded and whether bytes from 0x80 upward are
                // accepted as text.
                chinese = c == '&';
                out.commands.append(chinese ? QStringLiteral("chinese on") : QStringLiteral("chinese off"));
                i += 2;
            } else if (c == '!' && need(i, 3)) {
                out.commands.append(QStringLiteral("chinese size %1").arg(byte(i + 2)));
                i += 3;
            } else {
                out.error = QStringLiteral("unknown FS %1 at %2").arg(c).arg(i);
            }
        } else if (b == 0x1d) {
            if (!need(i, 2))
                break;
            const quint8 c = byte(i + 1);
            if (c == '!' && need(i, 3)) {
                out.commands.append(QStringLiteral("size %1").arg(byte(i + 2)));
                i += 3;
            } else if (c == 'V' && need(i, 3)) {
                const quint8 m = byte(i + 2);
                // Only cut modes 65 and 66 carry a fourth byte, the feed before the cut. So 1D 56
                // 42 00 reads as "cut 66 0", and 1D 56 00 reads as "cut 0".
                const bool withFeed = m == 65 || m == 66;
                if (withFeed && !need(i, 4))
                    break;
                out.commands.append(withFeed ? QStringLiteral("cut %1 %2").arg(m).arg(byte(i + 3))
                                             : QStringLiteral("cut %1").arg(m));
                i += withFeed ? 4 : 3;
            } else if (c == 'v' && need(i, 8) && byte(i + 2) == '0') {
                const int widthBytes = byte(i + 4) | byte(i + 5) << 8;
                const int rows = byte(i + 6) | byte(i + 7) << 8;
                // The data after the 8-byte header must hold widthBytes × rows bytes. The product
                // is taken as qsizetype so that two 16-bit factors cannot overflow an int.
                if (!need(i + 8, qsizetype(widthBytes) * rows))
                    break;
                out.commands.append(QStringLiteral("raster %1x%2").arg(widthBytes).arg(rows));
                QImage band(widthBytes * 8, rows, QImage::Format_Grayscale8);
                band.fill(Qt::white);
                // Each data byte carries eight dots, the highest bit leftmost; 0x81 blackens the
                // first and last dot of its group.
                for (int y = 0; y < rows; ++y)
                    for (int x = 0; x < widthBytes * 8; ++x)
                        if (byte(i + 8 + qsizetype(y) * widthBytes + x / 8) & (0x80 >> (x % 8)))
                            band.setPixel(x, y, qRgb(0, 0, 0));
                bands.append(band);
                i += 8 + qsizetype(widthBytes) * rows;
            } else {
                out.error = QStringLiteral("unknown GS %1 at %2").arg(c).arg(i);
            }
        } else if (b == 0x10) {
            // Only the DLE EOT n status request is read; any other byte after DLE is an error.
            if (need(i, 3) && byte(i + 1) == 0x04) {
                out.commands.append(QStringLiteral("status %1").arg(byte(i + 2)));
                i += 3;
            } else {
                out.error = QStringLiteral("unknown DLE at %1").arg(i);
            }
        } else if (b < 0x20) {
            out.error = QStringLiteral("stray control byte %1 at %2").arg(b).arg(i);
        } else if (b >= 0x80 && !chinese) {
            out.error = QStringLiteral("a byte of a Chinese character outside the Chinese mode at %1").arg(i);
        } else {
            text.append(char(b));
            ++i;
        }
    }
    // Printed text must end with a line feed. Leftover bytes are shown in hex because they may not
    // decode, and an earlier error is kept rather than replaced.
    if (!text.isEmpty() && out.error.isEmpty())
        out.error = QStringLiteral("text after the last line feed: %1").arg(QString::fromLatin1(text.toHex()));
    if (!bands.isEmpty()) {
        int height = 0;
        for (const QImage& band : bands)
            height += band.height();
        // The picture takes the first band's width. Grayscale8 has one byte per dot, so copying
        // width bytes per scan line copies a whole row.
        out.picture = QImage(bands.first().width(), height, QImage::Format_Grayscale8);
        int y = 0;
        for (const QImage& band : bands) {
            for (int row = 0; row < band.height(); ++row)
                std::copy_n(band.constScanLine(row), band.width(), out.picture.scanLine(y + row));
            y += band.height();
        }
    }
    return out;
}
