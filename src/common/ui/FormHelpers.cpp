#include "common/ui/FormHelpers.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace FormHelpers {

QLabel* caption(const QString& text, QWidget* parent, const QString& tip)
{
    auto* l = new QLabel(text, parent);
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

namespace {

class EnterAsTab : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                QCoreApplication::sendEvent(watched, &tab);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void enterMovesOn(QWidget* box)
{
    box->installEventFilter(new EnterAsTab(box));
}

} // namespace FormHelpers
