#pragma once

#include "common/AppContext.h"

#include <QWidget>

class PicturePreview;
class ProductPicker;

// The picking lists of the inventory window (categories, products, keywords) with the name
// search, "刷新" and the chosen product's picture.
class StockPicking : public QWidget
{
    Q_OBJECT
public:
    StockPicking(const AppContext& ctx, QWidget* parent);

    // The normalised first-level prefix filtering the lists ("" when none).
    QString prefix() const;
    void showPicture(const QString& path);
    // Errors are reported through databaseFailed().
    void reload();

Q_SIGNALS:
    void level1Chosen(const QString& shouhao, const QString& entry);
    void level2Chosen(const QString& code4, const QString& entry);
    void productChosen(const QString& name);
    void databaseFailed(const QString& text);

private:
    ProductPicker* m_picker = nullptr;
    PicturePreview* m_picture = nullptr; // Image5
};
