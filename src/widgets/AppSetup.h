#pragma once

class QApplication;
class QIcon;

// The program's name, language and font; every window kept inside its screen. No display
// name is set: the platform would add it to every window and message title, and those are
// exactly their captions.
void setUpApplication(QApplication& app);

// The shop-front drawing of the menu entry, drawn at the usual icon sizes; every window shows it.
QIcon programIcon();
