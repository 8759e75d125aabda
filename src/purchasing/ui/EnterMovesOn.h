#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

// Enter in a box of the purchasing window moves the focus on (the allowed-character filter
// would drop it). The next field may depend on the mode, so it is asked for at the moment.
class EnterMovesOn : public QObject
{
public:
    EnterMovesOn(QWidget* next, QObject* parent)
        : EnterMovesOn([next = QPointer<QWidget>(next)] { return next.data(); }, parent)
    {
    }
    EnterMovesOn(std::function<QWidget*()> next, QObject* parent) : QObject(parent), m_next(std::move(next)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (QWidget* next = m_next())
                    next->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<QWidget*()> m_next;
};
