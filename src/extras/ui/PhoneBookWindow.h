#pragma once

#include "common/AppContext.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

class PhoneBookModel;
class QPlainTextEdit;
class QTableView;

// "dianhuaben" ("电话本"): the phone book in name order, edited in the grid itself.
class PhoneBookWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PhoneBookWindow(AppContext ctx, QWidget* parent = nullptr);
    static PhoneBookWindow* showOver(AppContext ctx, QWidget* desk);

    // Delete on the grid: the selected entries, after asking.
    void deleteSelected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppContext m_ctx;
    PhoneBookModel* m_model = nullptr;
    QTableView* m_grid = nullptr; // DataGrid1
};

// The free-hand drawing area of the notepad: the left button draws black lines; the
// drawing is kept in an image, so it stays when the window is covered.
class Sketchpad : public QWidget
{
    Q_OBJECT
public:
    explicit Sketchpad(QWidget* parent = nullptr);
    const QImage& image() const { return m_image; }
    bool isBlank() const;

public Q_SLOTS:
    void clear();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_image;
    QPoint m_last;
};

// "bianjian" ("便笺"): typed notes and a drawing, kept as long as the window is open.
class NotepadWindow : public QDialog
{
    Q_OBJECT
public:
    explicit NotepadWindow(QWidget* parent = nullptr);
    static NotepadWindow* showOver(QWidget* desk);

private:
    QPlainTextEdit* m_text = nullptr; // Text1
    Sketchpad* m_pad = nullptr;       // Picture1
};
