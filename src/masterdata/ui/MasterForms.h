#pragma once

#include "common/AppContext.h"
#include "datastore/ShopChange.h"
#include "common/ActionResult.h"
#include "masterdata/EditRights.h"
#include "masterdata/ProductCatalog.h"

class Database;
class Prompter;
class QAbstractItemView;
class QLabel;
class QListView;
class QSqlQueryModel;
class QString;
class QWidget;

// What the master-data windows share: a heading, lists bound to a lazy query, and
// showing what a service answered.
namespace MasterForms {

// A bold, centred heading in the colour of the desk's captions.
QLabel* heading(const QString& text, QWidget* parent, int extraPoints = 6);
// A red notice line.
QLabel* notice(const QString& text, QWidget* parent);
// A list under its form name (e.g. "DataList1") showing the model.
QListView* listView(const QString& name, QSqlQueryModel* model, QWidget* parent);
// A list or grid over a lazy model of the query; false (after the message) when the
// database refused.
bool bind(QSqlQueryModel* model, const Database& db, const ListQuery& list, Prompter& prompter);
// Binds again every list and grid of the window that bind() filled, each with the query it
// shows and its chosen entry kept.
void rereadLists(QWidget* window, const Database& db, Prompter& prompter);
// Reads the window's lists again whenever a change of one of the kinds is stored.
void followLists(QWidget* window, const AppContext& ctx, ShopChange::Kinds kinds);
// Shows the outcome's message when it has one.
void tell(Prompter& prompter, const ActionResult& outcome);
// Text of column 0 of the view's current row ("" when none).
QString currentText(const QAbstractItemView* view);

} // namespace MasterForms
