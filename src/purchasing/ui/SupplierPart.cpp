/*
 * Wraps an editable supplier combo box and a details button. The box offers either every supplier
 * of earlier stock-ins, read once into m_all and extended as deliveries commit, or the suppliers
 * of one product, read each time; m_showingAll records which, so readAgain() refreshes the same
 * kind of list. Database failures are passed out through failed() instead of being shown here, and
 * the box losing focus emits idle().
 */
#include "purchasing/ui/SupplierPart.h"

#include "common/Prompter.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "purchasing/Suppliers.h"
#include "purchasing/ui/SupplierDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

SupplierPart::SupplierPart(AppContext ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_box = new QComboBox(this);
    m_box->setObjectName(QStringLiteral("DataCombo5"));
    m_box->setEditable(true);
    // A name typed and confirmed does not join the list; the list comes only from what is read.
    m_box->setInsertPolicy(QComboBox::NoInsert);
    // The filter watches the box's focus coming in and going out.
    m_box->installEventFilter(this);
    // Only the button goes into this row; the box is placed elsewhere through box().
    m_details = FormHelpers::button("Command4", tr("单位信息"), this, tr("供货单位信息详情"));
    row->addWidget(m_details);
    connect(m_details, &QPushButton::clicked, this, &SupplierPart::details);
}

QString SupplierPart::text() const
{
    return m_box->currentText();
}

void SupplierPart::setText(const QString& text)
{
    m_box->setEditText(text);
}

bool SupplierPart::busy() const
{
    // Focus alone is not busy: the text must have been edited or the popup list must be open.
    return m_box->hasFocus() && (m_box->lineEdit()->isModified() || m_box->view()->isVisible());
}

bool SupplierPart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::FocusIn && m_box->lineEdit()) {
        // Entering the box selects its text, so typing replaces the last supplier.
        QTimer::singleShot(0, m_box->lineEdit(), &QLineEdit::selectAll);
    } else if (watched == m_box && event->type() == QEvent::FocusOut) {
        Q_EMIT idle();
    }
    // The event is passed on, so the box still handles its own focus.
    return QWidget::eventFilter(watched, event);
}

void SupplierPart::show(const QStringList& names)
{
    // The typed text is saved and put back, since clear() and addItems() replace the edit text.
    const QString typed = m_box->currentText();
    m_box->clear();
    m_box->addItems(names);
    m_box->setEditText(typed);
}

void SupplierPart::readAll()
{
    // Throws DbError on a failed read; callers catch it, and m_allRead stays false so a later call
    // tries again.
    m_all = Suppliers(m_ctx.db).stockInSuppliers();
    m_allRead = true;
}

void SupplierPart::showAll()
{
    try {
        // Only the first call reads; later calls show the kept list.
        if (!m_allRead)
            readAll();
    } catch (const DbError& e) {
        Q_EMIT failed(e.text());
        return;
    }
    m_showingAll = true;
    show(m_all);
}

void SupplierPart::showSuppliersOf(const QString& productName)
{
    // Nothing is caught here: a throw leaves the mode and product already changed while the list
    // stays as it was.
    m_showingAll = false;
    m_product = productName;
    show(Suppliers(m_ctx.db).suppliersOf(productName));
}

void SupplierPart::offerSuppliersOf(const QString& productName, bool typing)
{
    try {
        showSuppliersOf(productName);
    } catch (const DbError& e) {
        // While the product name is still being typed a failure is dropped silently.
        if (!typing)
            Q_EMIT failed(e.text());
    }
}

void SupplierPart::documentCommitted(const QString& number)
{
    // Before the full list has been read there is nothing to keep current; the first showAll()
    // reads it with these suppliers included.
    if (!m_allRead)
        return;
    try {
        for (const QString& name : Suppliers(m_ctx.db).suppliersOfDocument(number)) {
            // Binary insertion keeps m_all sorted and without duplicates, assuming it is ordered
            // as QString compares; a name already found at the insertion point is skipped.
            const auto at = std::lower_bound(m_all.begin(), m_all.end(), name);
            if (at == m_all.end() || *at != name)
                m_all.insert(at, name);
        }
    } catch (const DbError& e) {
        Q_EMIT failed(e.text());
    }
}

void SupplierPart::readAgain()
{
    try {
        readAll();
        // Whichever list is showing is refreshed, so the product list stays a product list.
        if (m_showingAll)
            show(m_all);
        else
            show(Suppliers(m_ctx.db).suppliersOf(m_product));
    } catch (const DbError& e) {
        Q_EMIT failed(e.text());
    }
}

void SupplierPart::details()
{
    // The name is trimmed before use, so a box of spaces counts as empty.
    const QString supplier = m_box->currentText().trimmed();
    if (supplier.isEmpty()) {
        m_ctx.prompter.inform(tr("  请选择供货单位简名。"), tr("提示"));
        return;
    }
    // The dialog is modal; it reads the details itself and may save or delete.
    SupplierDialog dialog(m_ctx, supplier, this);
    dialog.exec();
    if (dialog.deleted()) {
        // The list itself is read again when the deletion's notice arrives.
        m_showingAll = true;
        show(m_all);
        // The box is emptied so the removed name is not left typed as the current supplier.
        m_box->setEditText(QString());
    }
}
