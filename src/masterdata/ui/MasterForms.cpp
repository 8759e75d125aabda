/*
 * Shared building blocks for master-data windows. bind stores a list's SQL and parameters as
 * dynamic properties on its QSqlQueryModel before running the query. rereadLists later walks a
 * window's item views, finds every model carrying those properties, and binds it again with the
 * same query while keeping the chosen entry. followLists attaches a ChangeFollower that runs
 * rereadLists whenever a change of the given kinds is stored.
 */
#include "masterdata/ui/MasterForms.h"

#include "common/Prompter.h"
#include "widgets/ChangeFollower.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QListView>
#include <QSqlQueryModel>

namespace MasterForms {

namespace {
// These property names are shared by bind and rereadLists; a valid kShownSql property is what
// marks a model as filled by bind.
const char* const kShownSql = "shownSql";
const char* const kShownParams = "shownParams";
} // namespace

QLabel* heading(const QString& text, QWidget* parent, int extraPoints)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSize(f.pointSize() + extraPoints);
    f.setBold(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: #00008b"));
    return label;
}

QLabel* notice(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #b00000"));
    return label;
}

QListView* listView(const QString& name, QSqlQueryModel* model, QWidget* parent)
{
    auto* view = new QListView(parent);
    view->setObjectName(name);
    view->setModel(model);
    return view;
}

bool bind(QSqlQueryModel* model, const Database& db, const ListQuery& list, Prompter& prompter)
{
    // Kept on the model, so that what it shows can be read again.
    model->setProperty(kShownSql, list.sql);
    model->setProperty(kShownParams, list.params);
    try {
        // The properties are set before this call, so a query the database refuses is still
        // retried on the next reread.
        model->setQuery(ProductCatalog(db).open(list));
        return true;
    } catch (const DbError& e) {
        // On a refusal the model is emptied, so the view shows no rows rather than the rows of an
        // earlier query.
        model->clear();
        informDatabaseError(prompter, e.text());
        return false;
    }
}

void tell(Prompter& prompter, const ActionResult& outcome)
{
    // An empty notice text means nothing is shown, whether or not the action was done.
    if (!outcome.notice.text.isEmpty())
        prompter.inform(outcome.notice.text, outcome.notice.title, outcome.notice.icon);
}

QString currentText(const QAbstractItemView* view)
{
    const QModelIndex i = view->currentIndex();
    if (!i.isValid())
        return {};
    // Reading the sibling in column 0 returns the first column's text even when the current cell
    // lies in another column.
    return i.sibling(i.row(), 0).data().toString();
}

void rereadLists(QWidget* window, const Database& db, Prompter& prompter)
{
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        auto* model = qobject_cast<QSqlQueryModel*>(view->model());
        // Skips views whose model is not a QSqlQueryModel or was never passed through bind.
        if (!model || !model->property(kShownSql).isValid())
            continue;
        const ListQuery shown{model->property(kShownSql).toString(), model->property(kShownParams).toList()};
        // bind's result is ignored here because any failure has already been shown to the user by
        // bind.
        FormHelpers::keepingChoice(view, [&] { bind(model, db, shown, prompter); });
    }
}

void followLists(QWidget* window, const AppContext& ctx, ShopChange::Kinds kinds)
{
    // The lambda holds its own copy of ctx, and the window pointer is captured for each reread.
    new ChangeFollower(window, ctx.db.changes(), kinds,
                       [window, ctx](const ShopChange&) { rereadLists(window, ctx.db, ctx.prompter); });
}

} // namespace MasterForms
