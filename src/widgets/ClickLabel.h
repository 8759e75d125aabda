/*
 * A QLabel that emits clicked() on a left release inside itself and doubleClicked() on a left
 * double click, and still passes each event to QLabel.
 */
#pragma once

#include <QLabel>
#include <QMouseEvent>

// A caption that acts like a button, as the desk's navigation captions do.
class ClickLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ClickLabel(const QString& text, QWidget* parent = nullptr) : QLabel(text, parent)
    {
        setCursor(Qt::PointingHandCursor);
    }

Q_SIGNALS:
    void clicked();
    void doubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A press dragged off the caption and released outside does not count as a click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            Q_EMIT clicked();
        QLabel::mouseReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            Q_EMIT doubleClicked();
        QLabel::mouseDoubleClickEvent(e);
    }
};
