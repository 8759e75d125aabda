/*
 * Lets a user move the staff credit of each document in a chosen month to another staff member.
 * `load` fills a `QStandardItemModel` from `Personnel::creditRows` for the month in the combo box.
 * Only the staff column can be edited, and each of its cells keeps the credit as loaded in
 * `Qt::UserRole`. `StaffDelegate` edits that column with a combo box of staff names. `confirm`
 * sends only the rows whose shown name differs from the loaded one, keyed by the id in hidden
 * column 0, then reloads after a successful store.
 */
#include "users/ui/CreditsDialog.h"

#include "common/Prompter.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "reports/PerformanceStats.h"
#include "users/Personnel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The staff column's position is used by the delegate, by which cells can be edited and by
// `confirm`. It must match where `creditRows` puts the staff name.
constexpr int kStaffColumn = 6;

// The staff column is chosen from the staff list, so a credit never goes to a misspelt
// name. A credit stored under a name no longer listed (or none, for a repayment) stays
// choosable, so that opening the box changes nothing by itself.
class StaffDelegate : public QStyledItemDelegate
{
public:
    // The names are copied once, when the dialog is built, so staff added or removed later appear
    // only in a new dialog.
    StaffDelegate(QStringList names, QObject* parent) : QStyledItemDelegate(parent), m_names(std::move(names)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("staffEditor"));
        box->addItems(m_names);
        const QString current = index.data(Qt::EditRole).toString();
        // For example, with the names A and B and a stored C, the editor lists C, A, B. This keeps
        // `findText` in `setEditorData` from missing.
        if (!m_names.contains(current))
            box->insertItem(0, current);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // An exact match selects the stored name, so opening and closing the editor writes back
        // the same text.
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString(), Qt::MatchExactly));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Only `EditRole` is written. The `UserRole` copy stays as loaded, so `confirm` can see
        // the change.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    QStringList m_names;
};
} // namespace

CreditsDialog::CreditsDialog(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("yejiguanli"));
    setWindowTitle(tr("业绩管理"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_month = new QComboBox(this);
    m_month->setObjectName(QStringLiteral("DataCombo1"));
    bar->addWidget(new QLabel(tr("选择时间"), this));
    bar->addWidget(m_month);
    bar->addStretch();
    layout->addLayout(bar);
    auto* grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DataGrid1"));
    // Tab goes on to "修改业绩确定"; the arrow keys move within the rows.
    grid->setTabKeyNavigation(false);
    m_model = new QStandardItemModel(this);
    grid->setModel(m_model);
    grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid);
    auto* note = new QLabel(tr("注：修改后将改变这笔业务的业绩归属，请确保归属正确"), this);
    note->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(note);
    QPushButton* ok = FormHelpers::button(QStringLiteral("Command1"), tr("修改业绩确定"), this);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &CreditsDialog::confirm);
    // Enter on a row, or after a cell's edit, must not store every change at once.
    enterPressesFocusedButtonOnly(this);
    // The months and the staff names load in separate try blocks, so a failure in one still lets
    // the other load. With no staff names the editor offers only the current value.
    try {
        for (const QString& month : PerformanceStats(ctx.db).monthNames())
            m_month->addItem(month);
    } catch (const DbError& e) {
        informDatabaseError(ctx.prompter, e.text());
    }
    QStringList staff;
    try {
        staff = PerformanceStats(ctx.db).staffNames();
    } catch (const DbError& e) {
        informDatabaseError(ctx.prompter, e.text());
    }
    grid->setItemDelegateForColumn(kStaffColumn, new StaffDelegate(staff, grid));
    // Connected after the months are added, so adding them calls nothing. The explicit `load()`
    // that follows fills the grid for the first month.
    connect(m_month, &QComboBox::currentTextChanged, this, &CreditsDialog::load);
    load();
    // Column 0 holds the id that `confirm` reads. It is hidden from view but stays in the model.
    grid->hideColumn(0);
    resize(820, 520);
}

void CreditsDialog::load()
{
    // `clear` drops the headings and the rows. A month with no rows, or a failed read, leaves an
    // empty grid.
    m_model->clear();
    try {
        const Personnel::CreditRows credits = Personnel(m_ctx.db, m_ctx.session).creditRows(m_month->currentText());
        m_model->setHorizontalHeaderLabels(credits.headings);
        for (const QStringList& texts : credits.rows) {
            QList<QStandardItem*> row;
            for (int c = 0; c < texts.size(); ++c) {
                auto* item = new QStandardItem(texts[c]);
                item->setEditable(c == kStaffColumn);
                if (c == kStaffColumn)
                    item->setData(texts[c], Qt::UserRole); // the credit as stored
                row << item;
            }
            m_model->appendRow(row);
        }
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void CreditsDialog::confirm()
{
    QList<Personnel::Credit> changes;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QStandardItem* staff = m_model->item(r, kStaffColumn);
        // A row counts as changed only when its text differs from the loaded value. If stored A is
        // changed to B it is sent. If it is changed to B and then back to A, nothing is sent.
        if (staff->text() != staff->data(Qt::UserRole).toString())
            changes << Personnel::Credit{m_model->item(r, 0)->text().toLongLong(), staff->text()};
    }
    // An empty change list is still passed on, and whatever notice comes back is shown.
    const auto outcome = Personnel(m_ctx.db, m_ctx.session).changeCredits(changes);
    m_ctx.prompter.inform(outcome.notice.text, outcome.notice.title, outcome.notice.icon);
    // The grid is reloaded only on success, so a refused change stays visible for another try.
    if (outcome.done)
        load();
}
