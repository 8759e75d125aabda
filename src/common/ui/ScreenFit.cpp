/*
 * Keeps windows inside the available area of their screen. `install` puts an application-wide
 * filter in place that, on each Show of a plain window, calls `keepInside`: the window shrinks to
 * the free area less a frame allowance, never below its minimum size, and a program-placed window
 * is moved back from any overhang. `resizeWithin` sizes a window against the same free area, and
 * `scrolling` wraps a body so content cut off by the limit can still be reached.
 */
#include "common/ui/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <algorithm>

namespace ScreenFit {

namespace {

bool isPlainWindow(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

// Keeps every plain window inside its screen when it is shown.
class Keeper : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (isPlainWindow(w))
                keepInside(w);
        }
        // The Show event is passed on, never consumed, so the window still appears.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QSize frameAllowance()
{
    // Widget sizes exclude the window frame, so this fixed margin stands in for borders and title
    // bar.
    return {16, 40};
}

QRect availableFor(const QWidget* window)
{
    // A window with a parent is measured on the screen of its parent's top-level window.
    const QWidget* anchor = window->parentWidget() ? window->parentWidget()->window() : window;
    QScreen* screen = anchor->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void resizeWithin(QWidget* window, const QSize& wanted)
{
    const QRect free = availableFor(window);
    if (free.isEmpty()) {
        window->resize(wanted);
        return;
    }
    // Example: free area 1366x728 and wanted 1400x900 gives 1350x688; a larger minimum size still
    // wins.
    window->resize(wanted.boundedTo(free.size() - frameAllowance()).expandedTo(window->minimumSize()));
}

void keepInside(QWidget* window)
{
    const QRect free = availableFor(window);
    if (free.isEmpty())
        return;
    const QSize room = free.size() - frameAllowance();
    const QSize size = window->size().boundedTo(room).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    // A window the system places itself is placed inside; one placed by the program
    // (centred over a larger parent, remembered) is brought back where it overhangs.
    if (!window->testAttribute(Qt::WA_Moved))
        return;
    const QSize outer = size + frameAllowance();
    const QPoint at = window->pos();
    // The upper bound is raised to at least the lower one so clamp stays valid: free width 1366
    // and outer width 1400 give max(0, -34) = 0, pinning the window to the left edge.
    const int x = std::clamp(at.x(), free.left(), std::max(free.left(), free.left() + free.width() - outer.width()));
    const int y = std::clamp(at.y(), free.top(), std::max(free.top(), free.top() + free.height() - outer.height()));
    if (QPoint(x, y) != at)
        window->move(x, y);
}

QScrollArea* scrolling(QWidget* body, QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(body);
    return area;
}

void install(QApplication& app)
{
    // The filter is parented to the application and lives as long as it does.
    app.installEventFilter(new Keeper(&app));
}

} // namespace ScreenFit
