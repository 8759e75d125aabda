#pragma once

#include <QLabel>
#include <QString>

// A product picture box: shows a JPEG scaled into its frame, or nothing.
class PicturePreview : public QLabel
{
    Q_OBJECT
public:
    explicit PicturePreview(const QString& objectName, QSize size, QWidget* parent = nullptr);

    // An empty or unreadable path clears the box.
    void showFile(const QString& path);
    void clearPicture() { showFile({}); }
    QString file() const { return m_file; }

private:
    QString m_file;
};
