/*
 * Helpers for the return window's editable combo boxes: build one that never adds typed text to
 * its list, refill a list without losing the text shown, and tell whether the user is still typing
 * or choosing.
 */
#include "returns/ui/ReturnBoxes.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace ReturnBoxes {

QComboBox* combo(const char* name, QWidget* parent)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(110);
    return c;
}

void fill(QComboBox* box, const QStringList& entries)
{
    const QString typed = box->currentText();
    box->clear();
    box->addItems(entries);
    // Restored because clear() empties an editable combo's text; setting the text again also
    // resets the line edit's modified flag.
    box->setEditText(typed);
}

bool typing(const QComboBox* box)
{
    return box->hasFocus() && (box->lineEdit()->isModified() || box->view()->isVisible());
}

} // namespace ReturnBoxes
