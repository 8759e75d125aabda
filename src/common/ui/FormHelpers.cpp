/*
 * Builds the labels, named line edits and buttons that windows share, each parented to the given
 * widget so it is deleted with it, and lets F10 open a window's menu bar.
 */
#include "common/ui/FormHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QShortcut>
#include <QPushButton>

namespace FormHelpers {

QLabel* caption(const QString& text, QWidget* parent, const QString& tip)
{
    auto* l = new QLabel(text, parent);
    // An empty tip leaves any existing tooltip alone rather than setting a blank one.
    if (!tip.isEmpty())
        l->setToolTip(tip);
    return l;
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

void openMenusOnF10(QWidget* window, QMenuBar* bar)
{
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), window);
    // WindowShortcut makes F10 fire anywhere in the window, not only when the bar has focus.
    f10->setContext(Qt::WindowShortcut);
    // The first menu opens, so that its items and (Left, Right) the other menus are walked
    // from the keyboard.
    QObject::connect(f10, &QShortcut::activated, bar, [bar] {
        for (QAction* a : bar->actions()) {
            // Hidden, disabled and menu-less actions are skipped; when none qualifies, F10 does
            // nothing.
            if (a->menu() && a->isVisible() && a->isEnabled()) {
                bar->setActiveAction(a);
                return;
            }
        }
    });
}

} // namespace FormHelpers
