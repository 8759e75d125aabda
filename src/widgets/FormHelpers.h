#pragma once

#include <QPointer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTableWidget;
class QWidget;

// Small builders the windows share; a tooltip left empty sets none.
namespace FormHelpers {

QLabel* caption(const QString& text, QWidget* parent, const QString& tip = {});
// A screen's heading ("Label1"): centred, bold, larger than the text under it.
QLabel* screenTitle(const QString& text, QWidget* parent);
// A line edit under its form name (e.g. "Text3").
QLineEdit* box(const QString& name, QWidget* parent, const QString& tip = {});
QPushButton* button(const QString& name, const QString& text, QWidget* parent, const QString& tip = {});

// A read-only list of whole rows under its form name: Tab moves on, the arrows walk the rows.
QTableWidget* rowTable(const QString& name, const QStringList& headings, QWidget* parent);
// Fills one row of such a list; the columns in `rightAligned` (amounts) sit on the right.
void setRowTexts(QTableWidget* table, int row, const QStringList& cells, const QList<int>& rightAligned = {});

// F10 opens the first menu of `bar` (the menus of `window`); the arrow keys then walk the
// menus and their items.
void openMenusOnF10(QWidget* window, QMenuBar* bar);

// Runs `reread` (which binds the view's model again) and chooses again the entry that was
// chosen, found by the text of its first column, fetching a lazy model as far as it was.
void keepingChoice(QAbstractItemView* view, const std::function<void()>& reread);

// A cell of the grid is being typed in (its editor is open).
bool cellBeingEdited(const QAbstractItemView* view);

// Shows the one window of its kind, made by `make` when there is none (or it was closed),
// and brings it to the front.
template <class Window, class Make>
Window* showSingle(QPointer<Window>& window, Make make)
{
    if (!window) {
        window = make();
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace FormHelpers
