/*
 * Builds the raw ESC/POS byte sequences sent to the ticket printer. Each command function packs
 * its codes into a QByteArray through bytes(). The file also reads the paper-status answer, turns
 * text into GB18030 and counts the printer columns it fills, and packs a picture into banded
 * raster commands. Nothing here holds state: callers join the pieces in the order the printer
 * should act on them.
 */
#include "ticketprinter/EscPos.h"

#include <QStringEncoder>

#include <algorithm>

namespace EscPos {
namespace {

constexpr char ESC = 0x1b;
constexpr char FS = 0x1c;
constexpr char GS = 0x1d;
constexpr char DLE = 0x10;
constexpr char EOT = 0x04;

// Each value becomes one byte and keeps only its low eight bits. Callers therefore clamp counts
// first (feedLines, drawerKick) or split them into low and high bytes (raster).
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v & 0xff));
    return out;
}

} // namespace

QByteArray init() { return bytes({ESC, '@'}); }
QByteArray chineseOn() { return bytes({FS, '&'}); }
QByteArray chineseOff() { return bytes({FS, '.'}); }
QByteArray bold(bool on) { return bytes({ESC, 'E', on ? 1 : 0}); }
QByteArray doubleHeight(bool on) { return bytes({GS, '!', on ? 0x01 : 0x00, FS, '!', on ? 0x08 : 0x00}); }
// Counts outside 0..255 are clamped: -3 feeds no lines and 300 feeds 255.
QByteArray feedLines(int lines) { return bytes({ESC, 'd', std::clamp(lines, 0, 255)}); }
QByteArray cut() { return bytes({GS, 'V', 66, 0}); }

QByteArray drawerKick(int pin, int onMs, int offMs)
{
    // The times go in units of 2 ms; the printer takes at most 255 of them.
    const auto units = [](int ms) { return std::clamp((ms + 1) / 2, 1, 255); };
    // Any pin other than 1 selects m = 0.
    return bytes({ESC, 'p', pin == 1 ? 1 : 0, units(onMs), units(offMs)});
}

QByteArray paperStatusRequest() { return bytes({DLE, EOT, 4}); }

Paper paperFromAnswer(const QByteArray& answer)
{
    // Bits 1 and 4 are always set and bits 0 and 7 never; the newest such byte counts.
    for (qsizetype i = answer.size() - 1; i >= 0; --i) {
        const auto b = quint8(answer.at(i));
        if ((b & 0x93) != 0x12)
            continue;
        // Out is tested before NearEnd. 0x72 passes the pattern test and has 0x60 set, so it reads
        // Out. 0x1E has only 0x0C of the two groups, so it reads NearEnd. 0x12 reads Present.
        if (b & 0x60)
            return Paper::Out;
        if (b & 0x0c)
            return Paper::NearEnd;
        return Paper::Present;
    }
    return Paper::Unknown;
}

QByteArray gb18030(const QString& text)
{
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

int columns(QStringView text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair counts as one character, and since its high half is not below 0x80 it
        // takes two columns. "a中" gives 1 + 2 = 3.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        n += c.unicode() < 0x80 ? 1 : 2;
    }
    return n;
}

QByteArray raster(const QImage& image, int bandRows)
{
    // A pixel prints when its grey value is below 128.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    // The width rounds up to whole bytes: 100 dots give 13 bytes, and the last 4 bits of each row
    // stay white.
    const int widthBytes = (grey.width() + 7) / 8;
    QByteArray out;
    // Tall pictures are split into bands: 600 rows at bandRows 256 give bands of 256, 256 and 88
    // rows, each with its own header.
    for (int top = 0; top < grey.height(); top += bandRows) {
        const int rows = std::min(bandRows, grey.height() - top);
        // Width and row count go in low byte then high byte, so 384 dots give 48 bytes, sent as
        // 48, 0.
        out += bytes({GS, 'v', '0', 0, widthBytes & 0xff, widthBytes >> 8, rows & 0xff, rows >> 8});
        for (int y = top; y < top + rows; ++y) {
            const uchar* line = grey.constScanLine(y);
            for (int xb = 0; xb < widthBytes; ++xb) {
                quint8 b = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = xb * 8 + bit;
                    if (x < grey.width() && line[x] < 128)
                        b |= quint8(0x80 >> bit);
                }
                out.append(char(b));
            }
        }
    }
    return out;
}

} // namespace EscPos
