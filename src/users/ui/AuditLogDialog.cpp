/*
 * Shows the audit log rows that fall between two typed dates in a read-only table, and prints or
 * exports the same range. `query` checks the dates and loads the rows into a `QSqlQueryModel`
 * through `AuditLog::listing` and `ProductCatalog::open`. It then records the range it showed. A
 * `ChangeFollower` calls `reload` whenever a watched kind of change arrives. `reload` re-runs that
 * recorded range and puts back the chosen row and the scroll position. Print and export fetch the
 * entries again through `AuditLog::entries`, using the dates currently in the boxes, and
 * `showOver` keeps at most one dialog open through a static `QPointer`.
 */
#include "users/ui/AuditLogDialog.h"

#include "common/ListPrint.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/PrintService.h"
#include "datastore/Database.h"
#include "widgets/ChangeFollower.h"
#include "masterdata/ProductCatalog.h"
#include "reports/ExportTable.h"
#include "reports/ui/ExportSaver.h"
#include "users/AuditLog.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The one dialog `showOver` reuses. `QPointer` turns null when the dialog is destroyed, so the
// next call knows to build a new one.
QPointer<AuditLogDialog>& openDialog()
{
    static QPointer<AuditLogDialog> dialog;
    return dialog;
}

// An empty box counts as a date, so either end of the range may be left open. Any other text must
// parse as a real calendar date in this form, so "2023-02-30" is refused.
bool isDate(const QString& text)
{
    return text.isEmpty() || QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

} // namespace

AuditLogDialog::AuditLogDialog(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("caozuojilu"));
    setWindowTitle(tr("操作记录"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    const QDate today = QDate::currentDate();
    m_from = FormHelpers::box(QStringLiteral("Text1"), this);
    m_to = FormHelpers::box(QStringLiteral("Text2"), this);
    // The default range runs from the first of January of the current year to today.
    m_from->setText(QDate(today.year(), 1, 1).toString(QStringLiteral("yyyy-MM-dd")));
    m_to->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    m_from->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    m_to->setPlaceholderText(QStringLiteral("yyyy-mm-dd"));
    bar->addWidget(new QLabel(tr("从："), this));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(tr("到："), this));
    bar->addWidget(m_to);
    QPushButton* run = FormHelpers::button(QStringLiteral("Command1"), tr("查询"), this);
    QPushButton* print = FormHelpers::button(QStringLiteral("Command2"), tr("打印"), this);
    QPushButton* out = FormHelpers::button(QStringLiteral("Command3"), tr("数据输出"), this);
    QPushButton* close = FormHelpers::button(QStringLiteral("Command4"), tr("关闭"), this);
    for (QPushButton* b : {run, print, out, close})
        bar->addWidget(b);
    layout->addLayout(bar);
    auto* grid = m_grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DataGrid1"));
    grid->setTabKeyNavigation(false); // Tab goes back to the dates and buttons
    m_model = new QSqlQueryModel(this);
    grid->setModel(m_model);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid);
    connect(run, &QPushButton::clicked, this, &AuditLogDialog::query);
    connect(print, &QPushButton::clicked, this, &AuditLogDialog::printLog);
    connect(out, &QPushButton::clicked, this, &AuditLogDialog::exportLog);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    installEnterKeys(this);
    // The kinds whose writers leave an audit row.
    new ChangeFollower(this, m_ctx.db.changes(),
                       ShopChange::Kinds(ShopChange::Documents) | ShopChange::Products | ShopChange::Staff
                           | ShopChange::Categories | ShopChange::Customers,
                       [this](const ShopChange&) { reload(); });
    // The column widths are set after the first query, because the header has sections to size
    // only once the model has columns.
    query();
    grid->setColumnWidth(0, 150);
    grid->setColumnWidth(2, 110);
    resize(900, 520);
}

AuditLogDialog* AuditLogDialog::showOver(AppContext ctx, QWidget* parent)
{
    // Hands the shared pointer slot and a factory to `FormHelpers::showSingle`. The lambda
    // captures `ctx` and `parent` by reference, so it can only be called during this call.
    return FormHelpers::showSingle(openDialog(), [&] { return new AuditLogDialog(ctx, parent); });
}

bool AuditLogDialog::datesTyped()
{
    // The range is compared as text, so a date in another form would select other rows.
    if (isDate(m_from->text().trimmed()) && isDate(m_to->text().trimmed()))
        return true;
    // Warns with a stop icon and returns false, so every caller returns before touching the
    // database.
    m_ctx.prompter.inform(tr("日期请按“yyyy-mm-dd”输入，例如 2026-01-31。"), tr("提示"), Prompter::Icon::Stop);
    return false;
}

void AuditLogDialog::query()
{
    if (!datesTyped())
        return;
    try {
        // Both ends are trimmed before use, so stray spaces around a date neither fail the check
        // nor reach the query.
        const ListQuery list = AuditLog::listing(m_from->text().trimmed(), m_to->text().trimmed());
        // Paged by the model: the first screen of rows comes without reading the year.
        m_model->setQuery(ProductCatalog(m_ctx.db).open(list));
        // The shown range is recorded only after `setQuery` succeeds. After a `DbError` the old
        // range stays, so `reload` keeps re-reading what the grid actually shows.
        m_shownFrom = m_from->text().trimmed();
        m_shownTo = m_to->text().trimmed();
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void AuditLogDialog::reload()
{
    QStringList chosen;
    // Snapshots the current row's texts, its column, the scroll value and the number of rows
    // loaded, because `setQuery` resets all of them.
    const int chosenRow = m_grid->currentIndex().row();
    if (chosenRow >= 0) {
        for (int c = 0; c < m_model->columnCount(); ++c)
            chosen << m_model->index(chosenRow, c).data().toString();
    }
    // With no current cell the column is -1. It is raised to 0 so that a row found later still
    // gets a valid index.
    const int column = qMax(0, m_grid->currentIndex().column());
    const int scrolled = m_grid->verticalScrollBar()->value();
    const int loaded = m_model->rowCount();
    try {
        // Re-reads `m_shownFrom` and `m_shownTo`, not the boxes, so dates half-typed in the boxes
        // do not change the list.
        m_model->setQuery(ProductCatalog(m_ctx.db).open(AuditLog::listing(m_shownFrom, m_shownTo)));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        // `setQuery` never ran, so the grid keeps its previous rows.
        return;
    }
    // As many rows as were read before, so the scroll position means the same.
    while (m_model->rowCount() < loaded && m_model->canFetchMore())
        m_model->fetchMore();
    if (chosenRow >= 0) {
        // New rows come first, so the chosen one is looked for from where it was on down.
        const int rows = m_model->rowCount();
        for (int i = 0; i < rows; ++i) {
            // The search wraps around. With `chosenRow` 5 and 8 rows it tries rows 5, 6, 7, 0, 1
            // and so on. The first row whose every column text matches becomes current, so among
            // duplicate rows the one nearest below the old position wins. If nothing matches, no
            // row is made current.
            const int r = (chosenRow + i) % rows;
            bool same = true;
            for (int c = 0; same && c < chosen.size(); ++c)
                same = m_model->index(r, c).data().toString() == chosen.at(c);
            if (same) {
                m_grid->setCurrentIndex(m_model->index(r, column));
                break;
            }
        }
    }
    // The scroll value is restored last, after enough rows are fetched for it to be in range
    // again.
    m_grid->verticalScrollBar()->setValue(scrolled);
}

void AuditLogDialog::printLog()
{
    if (!datesTyped())
        return;
    try {
        // Reads the dates from the boxes, not the shown range, so edited but unqueried dates print
        // a different range from the grid.
        const auto rows = AuditLog(m_ctx.db, m_ctx.session).entries(m_from->text().trimmed(), m_to->text().trimmed());
        const ListSheet sheet = AuditLog::printSheet(m_ctx.session, rows, m_from->text().trimmed(),
                                                     m_to->text().trimmed());
        // The page layout, paper and page count all come from the same sheet, so the printed pages
        // match the count.
        PrintService(m_ctx.prompter, this)
            .printPages(ListPrint::pagesLayout(sheet), ListPrint::paper(), ListPrint::pageCount(sheet),
                        tr("操作记录"));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void AuditLogDialog::exportLog()
{
    if (!datesTyped())
        return;
    try {
        const auto rows = AuditLog(m_ctx.db, m_ctx.session).entries(m_from->text().trimmed(), m_to->text().trimmed());
        // Export uses the same entries as print, so it also follows the typed dates.
        ExportSaver(m_ctx.prompter, this).save(AuditLog::exportTable(m_ctx.session, rows), tr("操作记录"));
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}
