/*
 * Makes Return and Enter walk a form. One filter object, owned by the form, is installed on its
 * push buttons, stand-alone line edits, combo boxes (and an editable combo's line edit) and check
 * boxes. A key on a button clicks it; on any other watched widget it becomes a Tab sent to that
 * widget. Widgets added after installEnterKeys get no filter.
 */
#include "common/ui/EnterKeys.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

class EnterKeys : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            if (button->isEnabled())
                button->click();
            // The key is consumed even on a disabled button, so it never reaches a dialog's
            // default button.
            return true;
        }
        // A Tab sent to the widget lets its own focus handling move on to the next field.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &tab);
        return true;
    }
};

} // namespace

void installEnterKeys(QWidget* form)
{
    auto* filter = new EnterKeys(form);
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (qobject_cast<QPushButton*>(w)) {
            static_cast<QPushButton*>(w)->setAutoDefault(false);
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
