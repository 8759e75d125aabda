/*
 * Two windows: a phone book whose grid edits PhoneBookModel in place, and a notepad that pairs a
 * text box with a Sketchpad. The phone book's model reports database errors through its failed
 * signal and asks for a cell to become current through entryMoved; the window only shows these.
 * Delete on the grid is caught by the window's event filter and goes to deleteSelected, which asks
 * first and then hands row numbers to the model. Sketchpad keeps its strokes in an image that only
 * grows with the widget, so each paint event just copies that image out.
 */
#include "extras/ui/PhoneBookWindow.h"

#include "common/Prompter.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "extras/PhoneBook.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

PhoneBookWindow::PhoneBookWindow(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("dianhuaben"));
    setWindowTitle(tr("电话本"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FormHelpers::screenTitle(tr("电 话 本"), this));
    m_model = new PhoneBookModel(ctx.db, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setToolTip(tr("直接在表格中填写或修改，最后一行填写新的记录；选中后按 Delete 键删除"));
    m_grid->installEventFilter(this);
    layout->addWidget(m_grid, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* close = FormHelpers::button(QStringLiteral("Command1"), tr("关 闭"), this);
    row->addWidget(close);
    layout->addLayout(row);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_model, &PhoneBookModel::failed, this, [this](const QString& e) { informDatabaseError(m_ctx.prompter, e); });
    // A negative row from entryMoved means there is no cell to select, so the current index is
    // left as it is.
    connect(m_model, &PhoneBookModel::entryMoved, this, [this](int r, int c) {
        if (r >= 0)
            m_grid->setCurrentIndex(m_model->index(r, c));
    });
    // Enter in a cell confirms the cell; it never closes the book.
    enterPressesFocusedButtonOnly(this);
    // The entries are loaded before the columns are measured, so resizeColumnsToContents sizes
    // them to the real entries.
    m_model->reload();
    m_grid->resizeColumnsToContents();
    // Each column is at least 90 pixels wide: one measured at 60 widens to 90, and one at 140
    // stays at 140.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, std::max(m_grid->columnWidth(c), 90));
    resize(880, 480);
}

PhoneBookWindow* PhoneBookWindow::showOver(AppContext ctx, QWidget* desk)
{
    // The QPointer outlives each call and turns null once the window is destroyed, so showSingle
    // gets either the live window or nothing.
    static QPointer<PhoneBookWindow> window;
    return FormHelpers::showSingle(window, [&] { return new PhoneBookWindow(ctx, desk); });
}

bool PhoneBookWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only Delete on the grid itself is taken here; every other event goes on to the base filter.
    if (watched == m_grid && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteSelected();
        // Returning true stops the key here, so the grid never handles Delete itself.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PhoneBookWindow::deleteSelected()
{
    QList<int> rows;
    // selectedIndexes lists every selected cell, so a row with three selected cells is added only
    // once; rows for which the model reports id 0 are left out and never deleted.
    for (const QModelIndex& i : m_grid->selectionModel()->selectedIndexes())
        if (m_model->idAt(i.row()) != 0 && !rows.contains(i.row()))
            rows << i.row();
    // With no usable selection, the current cell's row stands in, under the same id rule.
    if (rows.isEmpty() && m_model->idAt(m_grid->currentIndex().row()) != 0)
        rows << m_grid->currentIndex().row();
    if (rows.isEmpty())
        return;
    // The count asked about is the number of distinct rows, e.g. 2 for cells picked across two
    // rows.
    if (!m_ctx.prompter.ask(tr("确定删除选中的 %1 条记录吗？").arg(rows.size()), tr("提示")))
        return;
    m_model->removeEntries(rows);
}

// ---------------------------------------------------------------------------------------

Sketchpad::Sketchpad(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setCursor(Qt::CrossCursor);
    setMinimumSize(300, 200);
    // Opaque painting holds because paintEvent covers the widget with the image, and resizeEvent
    // keeps that image at least as big as the widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool Sketchpad::isBlank() const
{
    // Every pixel is compared with pure white; an image with no pixels, as before the first
    // resize, counts as blank.
    for (int y = 0; y < m_image.height(); ++y)
        for (int x = 0; x < m_image.width(); ++x)
            if (m_image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

void Sketchpad::clear()
{
    // The image keeps its size and is only painted white again.
    m_image.fill(Qt::white);
    update();
}

void Sketchpad::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_last = event->position().toPoint();
}

void Sketchpad::mouseMoveEvent(QMouseEvent* event)
{
    // Moves without the left button held draw nothing and leave the last point unchanged.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint to = event->position().toPoint();
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    // Each move joins the previous point to the new one, and the new point becomes the start of
    // the next segment.
    p.drawLine(m_last, to);
    m_last = to;
    update();
}

void Sketchpad::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

void Sketchpad::resizeEvent(QResizeEvent*)
{
    // A larger window keeps what was drawn and gives white room around it.
    if (m_image.width() >= width() && m_image.height() >= height())
        return;
    // Each side takes the larger of widget and image: a 400x300 image in a widget resized to
    // 350x500 becomes 400x500. RGB32 gives opaque pixels, which isBlank's comparison with qRgb
    // white expects.
    QImage bigger(std::max(width(), m_image.width()), std::max(height(), m_image.height()), QImage::Format_RGB32);
    bigger.fill(Qt::white);
    QPainter(&bigger).drawImage(0, 0, m_image);
    m_image = bigger;
}

NotepadWindow::NotepadWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("bianjian"));
    setWindowTitle(tr("便笺"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FormHelpers::screenTitle(tr("临 时 便 笺"), this));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    // Tab leaves the notes for the next control instead of typing a tab character.
    m_text->setTabChangesFocus(true);
    layout->addWidget(m_text, 1);
    m_pad = new Sketchpad(this);
    // The drawing gets twice the stretch of the text box.
    layout->addWidget(m_pad, 2);
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* clear = FormHelpers::button(QStringLiteral("Command1"), tr("清除"), this);
    row->addWidget(clear);
    layout->addLayout(row);
    // "清除" wipes only the drawing; the typed notes stay.
    connect(clear, &QPushButton::clicked, m_pad, &Sketchpad::clear);
    enterPressesButtons(this);
    resize(520, 560);
}

NotepadWindow* NotepadWindow::showOver(QWidget* desk)
{
    // As in PhoneBookWindow::showOver, the static QPointer carries the open notepad between calls
    // and is null once it is gone.
    static QPointer<NotepadWindow> window;
    return FormHelpers::showSingle(window, [&] { return new NotepadWindow(desk); });
}
