#pragma once

#include "common/Messages.h"

class Prompter;
class QLineEdit;

// The one number rule of every number box. Keys are judged by the key filters; a text
// that arrives another way (a paste, a drop, a program setting it) is judged here.
namespace NumberBoxes {

// Whether `box` holds a number of its kind (or nothing). When it does not, the box goes
// back to the last text it held that did, and the prompter says why. With minusAllowed a
// leading "-" is let through for the service to refuse in its own words.
bool keep(QLineEdit* box, Prompter& prompter, Messages::NumberKind kind = Messages::NumberKind::Plain,
          bool minusAllowed = false);

// Runs keep() on every change of `box`; called before the window connects its own
// handlers, it judges the text before they read it.
void guard(QLineEdit* box, Prompter& prompter, Messages::NumberKind kind = Messages::NumberKind::Plain,
           bool minusAllowed = false);

} // namespace NumberBoxes
