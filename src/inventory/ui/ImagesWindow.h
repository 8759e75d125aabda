#pragma once

#include "common/AppContext.h"

#include <QWidget>

#include <functional>

class ProductPicker;
class PicturePreview;
class QLineEdit;
class QPushButton;

// "tuxiang" (图像管理): gives a product its picture, shows it, deletes it. Opened from
// the purchasing window's menu "图像管理".
class ImagesWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ImagesWindow(AppContext ctx, QWidget* parent = nullptr);

    // Shows the one images window over `parent`, raising it when it is already open.
    static ImagesWindow* showOver(AppContext ctx, QWidget* parent);

    // Replaces the file dialog of "浏览" (tests, the gallery): returns the chosen file
    // or empty.
    using FileChooser = std::function<QString(QWidget* parent)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    ProductPicker* picker() const { return m_picker; }

public Q_SLOTS:
    void chooseProduct(const QString& name);
    void browse();        // "浏览"
    void savePicture();   // "保存图像"
    void cancel();        // "取消"
    void deletePicture(); // "删除图像"

private:
    AppContext m_ctx;
    FileChooser m_chooser;
    ProductPicker* m_picker = nullptr;
    QLineEdit* m_name = nullptr;   // Text2
    QLineEdit* m_source = nullptr; // Text1
    PicturePreview* m_sourcePreview = nullptr; // Image1
    PicturePreview* m_storedPreview = nullptr; // Image2
};
