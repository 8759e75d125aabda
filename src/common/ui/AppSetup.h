#pragma once

class QApplication;

// The program's name, language and font; every window kept inside its screen. No display
// name is set: the platform would add it to every window and message title, and those are
// exactly their captions.
void setUpApplication(QApplication& app);
