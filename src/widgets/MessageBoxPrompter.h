#pragma once

#include "common/Prompter.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// Shows the system's messages in message boxes over the window the user works in: the
// window activated last, so that a message of the purchasing window opens over it and
// never raises the desk above it. Titles are exactly the given captions.
class MessageBoxPrompter : public QObject, public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr);
    void setFallbackWindow(QWidget* window) { m_parent = window; }

    void inform(const QString& text, const QString& title, Icon icon) override;
    bool ask(const QString& text, const QString& title) override;
    bool askYesByDefault(const QString& text, const QString& title) override;
    void beep() override;

    // The window a box opens over.
    QWidget* dialogParent() const;
    // The caption of a box that has no title of its own.
    static QString programTitle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool question(const QString& text, const QString& title, bool yesByDefault);

    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_lastActive;
};
