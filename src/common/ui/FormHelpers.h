#pragma once

#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Small builders the windows share; a tooltip left empty sets none.
namespace FormHelpers {

QLabel* caption(const QString& text, QWidget* parent, const QString& tip = {});
// A line edit under its form name (e.g. "Text3").
QLineEdit* box(const QString& name, QWidget* parent, const QString& tip = {});
QPushButton* button(const QString& name, const QString& text, QWidget* parent, const QString& tip = {});

// Enter in the box moves on to the next field, as Tab does, instead of pressing the
// dialog's default button.
void enterMovesOn(QWidget* box);
// Enter on any focused button of `window` presses it, as counter staff expect (buttons
// outside a dialog, and those kept from being a dialog's default, would ignore it).
void enterPressesButtons(QWidget* window);
// Enter in `from` (a box, or a combo box itself) moves the focus to `to`.
void enterMovesTo(QWidget* from, QWidget* to);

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
