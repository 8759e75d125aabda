#pragma once

class QWidget;

// Enter the way counter staff expect it on a form: in a box (line edit, combo box, check
// box) it moves to the next field, on a focused button it presses it. Installs itself on
// every such child of `form` that exists when called.
void installEnterKeys(QWidget* form);
