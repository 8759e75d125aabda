#include "common/ui/FormHelpers.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace FormHelpers {
namespace {

bool isEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

class EnterPresses : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isEnter(event))
            return QObject::eventFilter(watched, event);
        if (auto* b = qobject_cast<QPushButton*>(watched); b && b->isEnabled())
            b->click();
        return true;
    }
};

class EnterMoves : public QObject
{
public:
    EnterMoves(QWidget* to, QObject* parent) : QObject(parent), m_to(to) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isEnter(event) || !m_to)
            return QObject::eventFilter(watched, event);
        m_to->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    QPointer<QWidget> m_to;
};

} // namespace

void enterPressesButtons(QWidget* window)
{
    auto* filter = new EnterPresses(window);
    for (QPushButton* b : window->findChildren<QPushButton*>())
        b->installEventFilter(filter);
}

void enterMovesTo(QWidget* from, QWidget* to)
{
    from->installEventFilter(new EnterMoves(to, from));
}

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
