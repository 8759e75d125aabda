/*
 * LazyCombo reads its list only when the popup opens. setLoader() and setStale() mark the list
 * stale, and showPopup() runs the loader before showing. showOwn() swaps in a fixed string list
 * that bypasses the loader until dropOwn() puts back an empty model and marks it stale. rebind()
 * points a box at a query model read through ProductCatalog, keeping the text shown.
 */
#include "salesdesk/ui/DeskLists.h"

#include "common/Prompter.h"
#include "datastore/Database.h"
#include "masterdata/ProductCatalog.h"

#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QStringListModel>

#include <utility>

LazyCombo::LazyCombo(const char* name, QWidget* parent) : QComboBox(parent)
{
    setObjectName(QLatin1String(name));
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void LazyCombo::setLoader(std::function<void()> loader)
{
    m_loader = std::move(loader);
    m_stale = true;
}

void LazyCombo::showOwn(const QStringList& items, const QString& current)
{
    m_own = true;
    setModel(new QStringListModel(items, this)); // the list it had goes with its model
    // A current not in items gives index -1, so nothing is selected, yet setEditText still shows
    // it.
    setCurrentIndex(int(items.indexOf(current)));
    setEditText(current);
}

void LazyCombo::dropOwn()
{
    if (!m_own)
        return;
    m_own = false;
    m_stale = true;
    const QString text = currentText();
    setModel(new QStandardItemModel(this));
    setEditText(text);
}

void LazyCombo::showPopup()
{
    if (!m_own && m_stale && m_loader) {
        // Cleared first, so the list is read once until marked stale again.
        m_stale = false;
        m_loader();
    }
    QComboBox::showPopup();
}

namespace DeskLists {

QComboBox* combo(const char* name, QWidget* parent, const QString& tip)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    if (!tip.isEmpty())
        c->setToolTip(tip);
    return c;
}

void rebind(QComboBox* box, const ListQuery& list, const Database& db, Prompter& prompter)
{
    auto* model = qobject_cast<QSqlQueryModel*>(box->model());
    // A box on any other model gets a query model once; later calls reuse it.
    if (!model) {
        model = new QSqlQueryModel(box);
        const QString text = box->currentText();
        box->setModel(model);
        box->setEditText(text);
    }
    const QString text = box->currentText();
    try {
        model->setQuery(ProductCatalog(db).open(list));
    } catch (const DbError& e) {
        // The prompter reports the failure, and the model keeps the rows it had.
        informDatabaseError(prompter, e.text());
    }
    box->setEditText(text);
}

} // namespace DeskLists
