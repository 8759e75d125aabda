#include "common/ui/FormHelpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace FormHelpers {

QLabel* caption(const QString& text, QWidget* parent, const QString& tip)
{
    auto* l = new QLabel(text, parent);
    if (!tip.isEmpty())
        l->setToolTip(tip);
    return l;
}

QLineEdit* box(const QString& name, QWidget* parent, const QString& tip)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (!tip.isEmpty())
        e->setToolTip(tip);
    return e;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent, const QString& tip)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    if (!tip.isEmpty())
        b->setToolTip(tip);
    return b;
}

} // namespace FormHelpers
