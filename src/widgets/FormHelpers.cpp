/*
 * Builds the common pieces of the program's forms, namely captions, titled labels, named boxes and
 * buttons, and read-only row tables, and gives views two helpers: one tells whether a cell editor
 * is open, the other keeps the current row across a reread.
 */
#include "widgets/FormHelpers.h"

#include <QAbstractItemView>
#include <algorithm>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QShortcut>
#include <QPushButton>
#include <QHeaderView>
#include <QTableWidget>

namespace FormHelpers {

QLabel* caption(const QString& text, QWidget* parent, const QString& tip)
{
    auto* l = new QLabel(text, parent);
    if (!tip.isEmpty())
        l->setToolTip(tip);
    return l;
}

QLabel* screenTitle(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    // Every screen title gets the same object name, so it is found by name like the rest of the
    // form.
    title->setObjectName(QStringLiteral("Label1"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    // The title is six points larger than the label's default font, and bold.
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    return title;
}

QLineEdit* box(const QString& name, QWidget* parent, const QString& tip)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (!tip.isEmpty())
        e->setToolTip(tip);
    return e;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent, const QString& tip)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

QTableWidget* rowTable(const QString& name, const QStringList& headings, QWidget* parent)
{
    // Starts with no rows and one column per heading; callers add rows and fill them with
    // setRowTexts().
    auto* t = new QTableWidget(0, int(headings.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(headings);
    // Read-only, whole-row selection, no row numbers, and Tab leaves the table instead of stepping
    // through its cells.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->setTabKeyNavigation(false);
    return t;
}

void setRowTexts(QTableWidget* table, int row, const QStringList& cells, const QList<int>& rightAligned)
{
    // Each cell gets a new item; a column listed in rightAligned is aligned right and centred
    // vertically, as numbers are.
    for (int c = 0; c < int(cells.size()); ++c) {
        auto* item = new QTableWidgetItem(cells.at(c));
        if (rightAligned.contains(c))
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, c, item);
    }
}

void openMenusOnF10(QWidget* window, QMenuBar* bar)
{
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    f10->setContext(Qt::WindowShortcut);
    // The first menu opens, so that its items and (Left, Right) the other menus are walked
    // from the keyboard.
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        // Activates the first visible, enabled action that has a menu; bars with none do nothing.
        for (QAction* a : bar->actions()) {
            if (a->menu() && a->isVisible() && a->isEnabled()) {
                bar->setActiveAction(a);
                return;
            }
        }
    });
}

bool cellBeingEdited(const QAbstractItemView* view)
{
    // An editor is hidden as soon as its cell is left.
    const auto editors = view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Delegate editors are direct children of the viewport, so any visible one means a cell is
    // being edited.
    return std::any_of(editors.begin(), editors.end(), [](const QWidget* e) { return e->isVisible(); });
}

void keepingChoice(QAbstractItemView* view, const std::function<void()>& reread)
{
    // Remembers the column-0 text of the current row and its position before the reread; with no
    // current row nothing is restored.
    const QModelIndex current = view->currentIndex();
    const QString entry = current.isValid() ? current.siblingAtColumn(0).data().toString() : QString();
    const int row = current.isValid() ? current.row() : -1;
    const int column = current.isValid() ? current.column() : 0;
    reread();
    QAbstractItemModel* model = view->model();
    if (entry.isEmpty() || !model)
        return;
    // Fetches until the model holds more rows than the old row number. Example: a choice on row
    // 120 keeps fetching until at least 122 rows are loaded or nothing more can be fetched.
    while (model->rowCount() <= row + 1 && model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    // Looks for the first row whose column-0 display text equals the old entry exactly; with
    // duplicates the first wins, and if none is found the view is left as the reread set it.
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, entry, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    // Returns to the same column on the found row and scrolls it into view.
    const QModelIndex again = found.first().siblingAtColumn(column);
    view->setCurrentIndex(again);
    view->scrollTo(again);
}

} // namespace FormHelpers
