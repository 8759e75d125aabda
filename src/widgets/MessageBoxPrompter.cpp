#include "widgets/MessageBoxPrompter.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

MessageBoxPrompter::MessageBoxPrompter(QWidget* parent) : m_parent(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
}

bool MessageBoxPrompter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        // Our own boxes come and go; the window under them stays the one to use.
        if (w->isWindow() && !qobject_cast<QMessageBox*>(w))
            m_lastActive = w;
    }
    return QObject::eventFilter(watched, event);
}

namespace {

// Whether `window` takes input while `modal` is open: it is that window or was opened over it
// (a screen of the super-user panel, for instance).
bool reachableOver(const QWidget* window, const QWidget* modal)
{
    if (!modal)
        return true;
    // isAncestorOf() stops at the window's edge; a screen is a window of its own.
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (w == modal)
            return true;
    return false;
}

} // namespace

QWidget* MessageBoxPrompter::dialogParent() const
{
    // The box belongs to the screen the user works in: parented on anything under it, it
    // would raise that window above the screen.
    QWidget* modal = QApplication::activeModalWidget();
    if (QWidget* w = QApplication::activeWindow(); w && !qobject_cast<QMessageBox*>(w) && reachableOver(w, modal))
        return w;
    if (m_lastActive && m_lastActive->isVisible() && reachableOver(m_lastActive, modal))
        return m_lastActive.data();
    if (modal)
        return modal;
    return m_parent.data();
}

namespace {

// A message carries its detail (a driver's text) after the marker; the box shows it on request.
void setText(QMessageBox& box, const QString& text)
{
    const qsizetype at = text.indexOf(Messages::detailMarker());
    if (at < 0) {
        box.setText(text);
        return;
    }
    box.setText(text.left(at));
    box.setDetailedText(text.mid(at + Messages::detailMarker().size()));
}

} // namespace

QString MessageBoxPrompter::programTitle()
{
    return QObject::tr("Tandrel进销存软件");
}

void MessageBoxPrompter::inform(const QString& text, const QString& title, Icon icon)
{
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case Icon::None: boxIcon = QMessageBox::NoIcon; break;
    case Icon::Information: boxIcon = QMessageBox::Information; break;
    case Icon::Exclamation: boxIcon = QMessageBox::Warning; break;
    case Icon::Stop: boxIcon = QMessageBox::Critical; break;
    case Icon::Question: boxIcon = QMessageBox::Question; break;
    }
    // A box with no title of its own is captioned with the program's name, never a
    // title the platform makes up.
    QMessageBox box(boxIcon, title.isEmpty() ? programTitle() : title, QString(), QMessageBox::Ok, dialogParent());
    setText(box, text);
    box.exec();
}

bool MessageBoxPrompter::question(const QString& text, const QString& title, bool yesByDefault)
{
    QMessageBox box(QMessageBox::Question, title.isEmpty() ? programTitle() : title, QString(),
                    QMessageBox::Yes | QMessageBox::No, dialogParent());
    setText(box, text);
    box.button(QMessageBox::Yes)->setText(QObject::tr("是"));
    box.button(QMessageBox::No)->setText(QObject::tr("否"));
    box.setDefaultButton(yesByDefault ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool MessageBoxPrompter::ask(const QString& text, const QString& title)
{
    return question(text, title, false);
}

bool MessageBoxPrompter::askYesByDefault(const QString& text, const QString& title)
{
    return question(text, title, true);
}

void MessageBoxPrompter::beep()
{
    QApplication::beep();
}
