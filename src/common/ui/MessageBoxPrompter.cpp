#include "common/ui/MessageBoxPrompter.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

QWidget* MessageBoxPrompter::dialogParent() const
{
    if (QWidget* w = QApplication::activeWindow())
        return w;
    return m_parent.data();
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
    // A box with no title of its own carries the program's name, as the desktop expects.
    QMessageBox box(boxIcon, title.isEmpty() ? QApplication::applicationDisplayName() : title, text,
                    QMessageBox::Ok, dialogParent());
    box.exec();
}

bool MessageBoxPrompter::ask(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Question,
                    title.isEmpty() ? QApplication::applicationDisplayName() : title, text,
                    QMessageBox::Yes | QMessageBox::No, dialogParent());
    box.button(QMessageBox::Yes)->setText(QObject::tr("是"));
    box.button(QMessageBox::No)->setText(QObject::tr("否"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxPrompter::beep()
{
    QApplication::beep();
}
