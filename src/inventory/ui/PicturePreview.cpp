/*
 * Shows one picture file in a fixed-size framed label. Large images are decoded straight down to
 * the box, and the path is kept only when decoding succeeds.
 */
#include "inventory/ui/PicturePreview.h"

#include <QImageReader>
#include <QPixmap>

PicturePreview::PicturePreview(const QString& objectName, QSize size, QWidget* parent) : QLabel(parent)
{
    setObjectName(objectName);
    setFixedSize(size);
    setFrameShape(QFrame::StyledPanel);
    setAlignment(Qt::AlignCenter);
}

void PicturePreview::showFile(const QString& path)
{
    // Clearing first means every early return leaves both the box and file() empty.
    m_file.clear();
    clear();
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    // A four-pixel margin keeps the picture inside the frame.
    const QSize room = contentsRect().size() - QSize(4, 4);
    // Big photos are decoded straight to the box's size.
    if (natural.isValid() && (natural.width() > room.width() || natural.height() > room.height()))
        reader.setScaledSize(natural.scaled(room, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return;
    m_file = path;
    setPixmap(QPixmap::fromImage(image));
}
