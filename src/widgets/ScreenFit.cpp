#include "widgets/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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
            if (isPlainWindow(w)) {
                keepInside(w);
                // The window manager's frame is known once the window is mapped; a frame
                // taller than the allowance would push the bottom off the screen.
                QTimer::singleShot(0, w, [w] { keepInside(w); });
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QSize frameAllowance()
{
    return {16, 40};
}

QRect availableFor(const QWidget* window)
{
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
    window->resize(wanted.boundedTo(free.size() - frameAllowance()).expandedTo(window->minimumSize()));
}

QSize frameOf(const QWidget* window)
{
    QSize frame = frameAllowance();
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins m = handle->frameMargins();
        frame = frame.expandedTo(QSize(m.left() + m.right(), m.top() + m.bottom()));
    }
    return frame;
}

void keepInside(QWidget* window)
{
    const QRect free = availableFor(window);
    if (free.isEmpty() || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QSize frame = frameOf(window);
    const QSize size = window->size().boundedTo(free.size() - frame).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    // Where the program placed it (centred over a larger parent, remembered), else centred
    // over the window it opens from, else on the screen: never where the system happens to
    // put it, which may leave its bottom below the screen's edge.
    const QSize outer = size + frame;
    QPoint at = window->pos();
    if (!window->testAttribute(Qt::WA_Moved)) {
        const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        const QRect over = parent && parent->isVisible() ? parent->frameGeometry() : free;
        at = over.center() - QPoint(outer.width() / 2, outer.height() / 2);
    }
    const int x = std::clamp(at.x(), free.left(), std::max(free.left(), free.left() + free.width() - outer.width()));
    const int y = std::clamp(at.y(), free.top(), std::max(free.top(), free.top() + free.height() - outer.height()));
    if (QPoint(x, y) != window->pos() || !window->testAttribute(Qt::WA_Moved))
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
    app.installEventFilter(new Keeper(&app));
}

} // namespace ScreenFit
