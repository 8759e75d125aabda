#include "common/ui/MessageBoxPrompter.h"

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

QWidget* MessageBoxPrompter::dialogParent() const
{
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = QApplication::activeWindow(); w && !qobject_cast<QMessageBox*>(w))
        return w;
    if (m_lastActive && m_lastActive->isVisible())
        return m_lastActive.data();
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
    // A box with no title of its own has an empty one: nothing is added to a caption.
    QMessageBox box(boxIcon, title, QString(), QMessageBox::Ok, dialogParent());
    setText(box, text);
    box.exec();
}

bool MessageBoxPrompter::ask(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Question, title, QString(), QMessageBox::Yes | QMessageBox::No, dialogParent());
    setText(box, text);
    box.button(QMessageBox::Yes)->setText(QObject::tr("是"));
    box.button(QMessageBox::No)->setText(QObject::tr("否"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxPrompter::beep()
{
    QApplication::beep();
}
