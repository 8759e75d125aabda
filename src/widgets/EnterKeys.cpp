/*
 * Event filters that give the Return and Enter keys one meaning across forms: press a focused
 * button, move focus on as Tab does, or jump to a chosen field. The install functions attach them
 * to widgets that exist at call time, and each filter is parented to the widget it serves so it is
 * deleted with it.
 */
#include "widgets/EnterKeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>

namespace {

bool isEnter(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Presses a focused button, moves on from anything else, or goes to a given field.
class EnterKeys : public QObject
{
public:
    explicit EnterKeys(QObject* parent, QWidget* target = nullptr)
        : QObject(parent), m_target(target), m_hasTarget(target != nullptr)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Every other event goes on untouched.
        if (!isEnter(event))
            return QObject::eventFilter(watched, event);
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return QObject::eventFilter(watched, event);
        // m_hasTarget remembers that a target was given, so once that target is deleted Enter is
        // swallowed instead of pressing or moving on.
        if (m_hasTarget) {
            if (m_target)
                m_target->setFocus(Qt::TabFocusReason);
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            if (button->isEnabled())
                button->click();
        } else {
            moveFocusOn(widget);
        }
        // Returning true consumes Enter, so a dialog's default button never sees it.
        return true;
    }

private:
    QPointer<QWidget> m_target;
    bool m_hasTarget;
};

class EnterToFound : public QObject
{
public:
    EnterToFound(QLineEdit* box, QListView* list) : QObject(box), m_box(box), m_list(list) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isEnter(event))
            return QObject::eventFilter(watched, event);
        // Jumps to the list only when it has rows and the box holds more than whitespace; the
        // first row becomes current so Enter there chooses it.
        if (m_list && m_list->model() && m_list->model()->rowCount() > 0 && !m_box->text().trimmed().isEmpty()) {
            m_list->setFocus(Qt::TabFocusReason);
            m_list->setCurrentIndex(m_list->model()->index(0, 0));
        } else {
            moveFocusOn(m_box);
        }
        return true;
    }

private:
    QLineEdit* m_box;
    QPointer<QListView> m_list;
};

} // namespace

void enterGoesToFound(QLineEdit* box, QListView* list)
{
    box->installEventFilter(new EnterToFound(box, list));
}

void moveFocusOn(QWidget* from)
{
    // A synthetic Tab key press sent straight to the widget moves focus the way a typed Tab would.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(from, &tab);
}

void installEnterKeys(QWidget* form)
{
    auto* filter = new EnterKeys(form);
    // Widgets created after this call get no filter.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (auto* button = qobject_cast<QPushButton*>(w)) {
            // Without auto-default a button does not become the dialog's default when focused, so
            // only the filter answers Enter on it.
            button->setAutoDefault(false);
            w->installEventFilter(filter);
        } else if (qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w->parentWidget())) {
            w->installEventFilter(filter);
        } else if (qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w)) {
            w->installEventFilter(filter);
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
                combo->lineEdit()->installEventFilter(filter);
        }
    }
}

void enterPressesButtons(QWidget* window)
{
    auto* filter = new EnterKeys(window);
    for (QPushButton* b : window->findChildren<QPushButton*>())
        b->installEventFilter(filter);
}

void enterPressesFocusedButtonOnly(QWidget* window)
{
    enterPressesButtons(window);
    // Clears auto-default after installing, so no button becomes the default just by taking focus.
    for (QPushButton* b : window->findChildren<QPushButton*>())
        b->setAutoDefault(false);
}

void enterMovesOn(QWidget* box)
{
    box->installEventFilter(new EnterKeys(box));
}

void enterMovesTo(QWidget* from, QWidget* to)
{
    from->installEventFilter(new EnterKeys(from, to));
}
