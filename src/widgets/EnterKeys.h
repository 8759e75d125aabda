#pragma once

class QLineEdit;
class QListView;
class QWidget;

// Enter the way counter staff expect it: in a box it moves on to the next field, on a
// focused button it presses it. One home for every form's Enter handling.

// Every box (line edit, combo box, check box) and button of `form` that exists when called.
void installEnterKeys(QWidget* form);
// Only the buttons of `window`: buttons outside a dialog, and those kept from being a
// dialog's default, would otherwise ignore Enter.
void enterPressesButtons(QWidget* window);
// As enterPressesButtons, and no button is the dialog's default: Enter left over by a list,
// tree or grid (or a grid's cell editor) then presses nothing.
void enterPressesFocusedButtonOnly(QWidget* window);
// Enter in `box` moves on as Tab does, instead of pressing the dialog's default button.
void enterMovesOn(QWidget* box);
// Enter in `from` (a box, or a combo box itself) moves the focus to `to`.
void enterMovesTo(QWidget* from, QWidget* to);
// Enter after part of a name or code in `box` goes on to the first of the products found
// in `list`, where Enter chooses one (as on the desk); with nothing typed or found it moves
// on as Tab does.
void enterGoesToFound(QLineEdit* box, QListView* list);
// Moves the focus on from `from`, as Tab would.
void moveFocusOn(QWidget* from);
