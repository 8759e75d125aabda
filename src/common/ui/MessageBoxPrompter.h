#pragma once

#include "common/Prompter.h"

#include <QPointer>
#include <QWidget>

// Shows the system's messages in message boxes over the active window.
class MessageBoxPrompter : public Prompter
{
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void inform(const QString& text, const QString& title, Icon icon) override;
    bool ask(const QString& text, const QString& title) override;
    void beep() override;

private:
    QWidget* dialogParent() const;
    QPointer<QWidget> m_parent;
};
