#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The ESC/POS commands the till ticket needs, as bytes.
namespace EscPos {

QByteArray init();       // ESC @
QByteArray chineseOn();  // FS & : two-byte characters from the printer's Chinese font
QByteArray chineseOff(); // FS .
QByteArray bold(bool on);            // ESC E n
QByteArray doubleHeight(bool on);    // GS ! n and FS ! n (one-byte and Chinese characters)
QByteArray feedLines(int lines);     // ESC d n
QByteArray cut();                    // GS V 66 0: feed to the knife and cut, leaving a hinge
// ESC p m t1 t2: a pulse on drawer pin 2 (m = 0) or 5 (m = 1), on and off times in ms.
QByteArray drawerKick(int pin = 0, int onMs = 50, int offMs = 500);
QByteArray paperStatusRequest();     // DLE EOT 4: the paper roll sensor

// What the answer to DLE EOT 4 says. Unknown when no byte of it has the status pattern.
enum class Paper { Unknown, Present, NearEnd, Out };
Paper paperFromAnswer(const QByteArray& answer);

// Text for the printer's Chinese mode.
QByteArray gb18030(const QString& text);
// Columns a text takes on the printer: a one-byte character one, any other two.
int columns(QStringView text);

// A 1-bit picture (black prints) as GS v 0 commands, in bands the printer's buffer takes.
// The width is taken in whole bytes: a width that is not a multiple of 8 is padded white.
QByteArray raster(const QImage& image, int bandRows = 256);

} // namespace EscPos
