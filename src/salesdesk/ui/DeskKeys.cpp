#include "salesdesk/ui/DeskKeys.h"

#include "common/KeyFilter.h"
#include "masterdata/ui/ProductPicker.h"
#include "salesdesk/DeskDocumentState.h"
#include "salesdesk/ui/DeskHeading.h"
#include "salesdesk/ui/LineEntry.h"
#include "salesdesk/ui/MoneyPanel.h"
#include "salesdesk/ui/PrintOptions.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

DeskKeys::DeskKeys(const Parts& parts, const DeskDocumentState& state, Prompter& prompter, QObject* parent)
    : QObject(parent), m_parts(parts), m_state(state)
{
    LineEntry* e = parts.entry;
    MoneyPanel* m = parts.money;
    // The numeric rule, with Enter moving on.
    auto* numeric = new NumericKeyFilter(prompter, this);
    for (QLineEdit* box : {e->quantityBox(), e->priceBox(), e->amountBox(), m->receivedBox(), m->totalDiscountBox(),
                           m->cashBox()})
        box->installEventFilter(numeric);
    connect(numeric, &NumericKeyFilter::moveOn, this, &DeskKeys::moveOn);
    // An editable combo box keeps the focus itself and hands keys to its line edit
    // directly, so the box is watched as well as its line edit.
    QComboBox* customer = parts.heading->customerBox();
    for (QObject* o : std::initializer_list<QObject*>{
             customer, customer->lineEdit(), e->codeBox(), e->nameBox(), e->unitBox(), e->unitBox()->lineEdit(),
             e->remarkBox(), e->remarkBox()->lineEdit(), m->originalPriceBox(), m->discountBox(), e->addButton(),
             m->commitButton(), m->deleteConfirmButton(), m->cancelButton(), parts.print->printButton(),
             parts.print->ticketButton()})
        o->installEventFilter(this);
    // Shift+Tab from the quantity reaches the unit box of a product sold in packs.
    e->quantityBox()->installEventFilter(this);
}

void DeskKeys::setTabOrder(QWidget* window) const
{
    // Customer, name, quantity, price, amount, remark, add; then the money received and the
    // commit. Shift+Tab from the name goes back along the line-entry row (to the code), not
    // up to the customer.
    LineEntry* e = m_parts.entry;
    MoneyPanel* m = m_parts.money;
    const QList<QWidget*> chain = {m_parts.heading->customerBox(), e->codeBox(), e->nameBox(),
                                   m_parts.picker->productView(), e->quantityBox(), e->priceBox(), e->amountBox(),
                                   e->remarkBox(), e->addButton(), m->cashBox(), m->receivedBox(), m->commitButton(),
                                   m_parts.print->printButton(), m_parts.print->ticketButton()};
    for (qsizetype i = 1; i < chain.size(); ++i)
        window->setTabOrder(chain[i - 1], chain[i]);
}

void DeskKeys::moveOn(QObject* from)
{
    LineEntry* e = m_parts.entry;
    MoneyPanel* m = m_parts.money;
    QWidget* next = nullptr;
    if (from == e->quantityBox())
        next = e->priceBox();
    else if (from == e->priceBox())
        next = e->amountBox();
    else if (from == e->amountBox())
        next = e->remarkBox();
    else if (from == m->cashBox())
        next = m->receivedBox();
    else if (from == m->totalDiscountBox())
        next = m->cashBox(); // the money is counted against the discounted total
    else if (from == m->receivedBox())
        next = m_state.allows(DeskDocumentState::Action::Commit) ? static_cast<QWidget*>(m->commitButton())
                                                                 : e->nameBox();
    else if (from == m->originalPriceBox())
        next = m->discountBox();
    else if (from == m->discountBox())
        next = e->quantityBox();
    if (next)
        next->setFocus(Qt::TabFocusReason);
    else if (auto* w = qobject_cast<QWidget*>(from))
        w->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}

bool DeskKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    LineEntry* e = m_parts.entry;
    if (key->key() == Qt::Key_Backtab && watched == e->quantityBox() && e->offersPacks()) {
        e->unitBox()->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    QLineEdit* name = e->nameBox();
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        // Enter presses the focused button, as it does on the desk's dialogs.
        if (button->isEnabled())
            button->click();
        if (button == m_parts.money->commitButton())
            name->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == name) {
        // Enter in an empty name box ends the lines: on to the money.
        if (name->text().isEmpty() && m_state.hasLines()) {
            m_parts.money->cashBox()->setFocus(Qt::TabFocusReason);
            return true;
        }
        // After a commit it leads on to printing the document just committed.
        if (name->text().isEmpty() && m_state.allows(DeskDocumentState::Action::Print)) {
            m_parts.print->printButton()->setFocus(Qt::TabFocusReason);
            return true;
        }
        QListView* list = m_parts.picker->productView();
        if (list->model() && list->model()->rowCount() > 0) {
            list->setFocus(Qt::TabFocusReason);
            list->setCurrentIndex(list->model()->index(0, 0));
        } else {
            e->quantityBox()->setFocus(Qt::TabFocusReason); // a product typed by hand
        }
        return true;
    }
    QComboBox* customer = m_parts.heading->customerBox();
    const auto in = [watched](QComboBox* box) { return watched == box || watched == box->lineEdit(); };
    // A product sold in packs stops at its unit box on the way to the quantity.
    if (watched == e->codeBox() && e->offersPacks()) {
        e->unitBox()->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == e->codeBox() || in(e->unitBox())) {
        e->quantityBox()->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (in(customer)) {
        name->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (in(e->remarkBox())) {
        e->addButton()->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_parts.money->originalPriceBox() || watched == m_parts.money->discountBox()) {
        moveOn(watched);
        return true;
    }
    return false;
}
