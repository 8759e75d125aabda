#pragma once

#include <QRect>
#include <QSize>

class QApplication;
class QScrollArea;
class QWidget;

// Every window fits the screen it opens on, down to a 1366×768 screen at scale 1.5
// (911×512 logical pixels, less the task bar): it opens no larger than the free area of
// that screen, and its body scrolls where the screen is smaller than the body.
namespace ScreenFit {

// Room kept for the window frame and title bar, which the free area does not count.
QSize frameAllowance();

// The free area (without task bars) of the screen a window opens on: its parent's
// screen, else its own.
QRect availableFor(const QWidget* window);

// Resizes a top-level window to `wanted`, no larger than its screen's free area.
void resizeWithin(QWidget* window, const QSize& wanted);

// The window's frame: the window manager's once it is known, never less than the allowance.
QSize frameOf(const QWidget* window);

// Shrinks a window that would overhang its screen's free area (never below its minimum
// size) and places it so that all of it, frame included, lies inside: where the program
// put it, else centred over the window it opens from, else centred on the screen.
void keepInside(QWidget* window);

// `body` in a frameless scroll area that follows its size: on a small screen the body
// scrolls instead of pushing the window past the screen's edge.
QScrollArea* scrolling(QWidget* body, QWidget* parent);

// From now on every top-level window the application shows is kept inside its screen.
void install(QApplication& app);

} // namespace ScreenFit
