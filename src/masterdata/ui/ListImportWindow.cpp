/*
 * Lets the user pick a list kind and a spreadsheet file, match the file's columns to import
 * fields, preview each row's verdict and import the accepted rows. Data runs from ListFile::read
 * into m_read, through ListImport::sheetOf for the chosen kind into m_sheet, through one combo per
 * file column into mapping(), and through ListImport::preview into m_preview, which PreviewModel
 * displays. A change of kind, file, column choice or category option reruns the steps after it.
 * The import runs ListImport::apply with the same sheet, mapping and options on a worker with its
 * own database connection, then announces the change and previews again.
 */
#include "masterdata/ui/ListImportWindow.h"

#include "common/Messages.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/BackgroundWork.h"
#include "widgets/FormHelpers.h"
#include "widgets/ScreenFit.h"
#include "datastore/Database.h"
#include "masterdata/ui/MasterForms.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using FormHelpers::button;
using FormHelpers::caption;

// Every row of the preview: its line, what becomes of it, the values, and why.
class PreviewModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Resets the whole model: the headings come from the kind's fields and the preview rows are
    // copied in.
    void show(ListImport::Kind kind, const ListImport::Preview& preview)
    {
        beginResetModel();
        // Only the product kind gets the code-column substitution in data().
        m_products = kind == ListImport::Kind::Products;
        m_headings.clear();
        for (const auto& f : ListImport::fields(kind))
            m_headings << f.heading;
        m_rows = preview.rows;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        // Three fixed columns (line, verdict, reason) come before the fields, so column c shows
        // field c - 3; with 5 fields there are 8 columns.
        return parent.isValid() ? 0 : int(m_headings.size()) + 3;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (section == 0)
            return tr("行");
        if (section == 1)
            return tr("结果");
        if (section == 2)
            return tr("提示");
        // QList::value gives an empty heading for a section past the last field.
        return m_headings.value(section - 3);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const ListImport::RowPlan& r = m_rows[index.row()];
        const bool refused = r.verdict == ListImport::Verdict::Refused;
        // Refused rows are dark red in every column; other rows use the view's default colour.
        if (role == Qt::ForegroundRole)
            return refused ? QColor(0xb0, 0, 0) : QVariant();
        // Display text and tooltip are the same value, differing only in how much is shortened.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        const int c = index.column();
        if (c == 0)
            return r.line;
        if (c == 1)
            return ListImport::verdictText(r.verdict);
        if (c == 2)
            return r.reason;
        // The code column shows the code the product keeps or gets.
        if (m_products && c - 3 == ListImport::Code && !refused)
            return r.code;
        // Cells are cut to 40 characters and tooltips to 400, so long values stay readable on
        // hover.
        return Messages::shortened(r.values.value(c - 3), role == Qt::ToolTipRole ? 400 : 40);
    }

private:
    bool m_products = true;
    QStringList m_headings;
    QList<ListImport::RowPlan> m_rows;
};

namespace {

QPointer<ListImportWindow>& openWindow()
{
    static QPointer<ListImportWindow> window;
    return window;
}

} // namespace

ListImportWindow::ListImportWindow(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("daoru"));
    setWindowTitle(tr("导入商品/客户/供货商"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MasterForms::heading(tr("导入商品/客户/供货商"), this));

    auto* top = new QHBoxLayout;
    top->addWidget(caption(tr("导入："), this));
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("Combo1"));
    m_kind->addItems({tr("商品"), tr("客户"), tr("供货商")});
    top->addWidget(m_kind);
    top->addSpacing(12);
    top->addWidget(caption(tr("文件："), this));
    m_file = FormHelpers::box(QStringLiteral("Text1"), this, tr("Excel 工作簿（.xlsx）或 CSV 文件（UTF-8 或 GBK）"));
    m_file->setReadOnly(true);
    top->addWidget(m_file, 1);
    QPushButton* choose = button(QStringLiteral("Command1"), tr("选择文件"), this);
    top->addWidget(choose);
    QPushButton* templ = button(QStringLiteral("Command2"), tr("导出模板"), this, tr("保存一个只有列标题的空表格，照着填写后导入"));
    top->addWidget(templ);
    layout->addLayout(top);

    layout->addWidget(caption(tr("列的对应（第一行是文件里的列标题，下面选它对应的项目）："), this));
    // One row of combos; the columns are set per file by showMatching.
    m_match = new QTableWidget(1, 0, this);
    m_match->setObjectName(QStringLiteral("DataGrid2"));
    m_match->verticalHeader()->hide();
    m_match->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_match);

    m_model = new PreviewModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setWordWrap(false);
    layout->addWidget(m_grid, 1);

    auto* bottom = new QHBoxLayout;
    m_create = new QCheckBox(tr("建立文件里有、店里还没有的分类"), this);
    m_create->setObjectName(QStringLiteral("Check1"));
    // Enabled only when a preview reports categories the shop doesn't have.
    m_create->setEnabled(false);
    bottom->addWidget(m_create);
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("Combo2"));
    m_level->setToolTip(tr("文件只有一列分类时，新分类建在哪一级"));
    m_level->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Shown by showCategoryLevels only when the file has a single category column.
    m_level->hide();
    bottom->addWidget(m_level);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("Label2"));
    bottom->addWidget(m_summary, 1);
    m_import = button(QStringLiteral("Command3"), tr("导入"), this, tr("把“新增”和“更新”的行一次全部导入"));
    // Enabled only once a preview has rows to add or update.
    m_import->setEnabled(false);
    bottom->addWidget(m_import);
    QPushButton* close = button(QStringLiteral("Command4"), tr("关闭"), this);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(m_kind, &QComboBox::currentIndexChanged, this, &ListImportWindow::kindChanged);
    connect(choose, &QPushButton::clicked, this, &ListImportWindow::chooseFile);
    connect(templ, &QPushButton::clicked, this, &ListImportWindow::exportTemplate);
    connect(m_import, &QPushButton::clicked, this, &ListImportWindow::importRows);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_create, &QCheckBox::toggled, this, &ListImportWindow::refreshPreview);
    // The level matters only when categories are being created, so otherwise no new preview is
    // made.
    connect(m_level, &QComboBox::currentIndexChanged, this, [this] {
        if (m_create->isChecked())
            refreshPreview();
    });
    ScreenFit::resizeWithin(this, QSize(1100, 660));
}

ListImportWindow* ListImportWindow::showOver(AppContext ctx, QWidget* parent)
{
    return FormHelpers::showSingle(openWindow(), [&] { return new ListImportWindow(ctx, parent); });
}

ListImport::Kind ListImportWindow::kind() const
{
    // A current index of -1 is clamped to 0; the cast relies on the combo items being in the order
    // of the Kind values.
    return static_cast<ListImport::Kind>(std::max(0, m_kind->currentIndex()));
}

void ListImportWindow::chooseFile()
{
    // The dialog opens in Documents the first time and in the last file's folder afterwards.
    const QString start = m_path.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                           : QFileInfo(m_path).absolutePath();
    const QString path = QFileDialog::getOpenFileName(this, tr("选择要导入的文件"), start,
                                                      tr("表格文件 (*.xlsx *.csv *.txt);;所有文件 (*)"));
    if (!path.isEmpty())
        loadFile(path);
}

void ListImportWindow::loadFile(const QString& path)
{
    m_path = path;
    m_file->setText(QDir::toNativeSeparators(path));
    // The read result is kept even when it failed; kindChanged still runs so the grid and summary
    // are emptied, because refreshPreview checks m_read.ok.
    m_read = ListFile::read(path);
    if (!m_read.ok)
        m_ctx.prompter.inform(m_read.error, tr("提示"), Prompter::Icon::Exclamation);
    kindChanged();
}

void ListImportWindow::kindChanged()
{
    // Each new sheet starts without category creation.
    m_create->setChecked(false);
    m_sheet = ListImport::sheetOf(m_read, kind(), QFileInfo(m_path).fileName());
    showMatching();
    refreshPreview();
}

void ListImportWindow::showMatching()
{
    // One entry per file heading: the index of its field, or -1 when none matches.
    const QList<int> matched = ListImport::matchHeadings(m_sheet.headings, kind());
    m_match->clear();
    m_match->setColumnCount(int(m_sheet.headings.size()));
    m_match->setHorizontalHeaderLabels(m_sheet.headings);
    QStringList choices{tr("（不导入）")};
    for (const auto& f : ListImport::fields(kind()))
        choices << f.heading;
    for (int col = 0; col < m_sheet.headings.size(); ++col) {
        auto* combo = new QComboBox(m_match);
        combo->setObjectName(QStringLiteral("Match%1").arg(col));
        combo->addItems(choices);
        // Item 0 is "（不导入）", so each combo index is the field index plus one: -1 selects item 0
        // and field 2 selects item 3.
        combo->setCurrentIndex(matched[col] + 1);
        // chosen is the combo index, so any value above 0 names field chosen - 1.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int chosen) {
            // A field comes from one column: the column that had it before gives it up.
            if (chosen > 0)
                for (int c = 0; c < m_match->columnCount(); ++c)
                    if (auto* other = qobject_cast<QComboBox*>(m_match->cellWidget(0, c));
                        other && other != combo && other->currentIndex() == chosen) {
                        // Blocking the other combo keeps its own handler from making a second
                        // preview; the single refreshPreview after the loop covers both changes.
                        const QSignalBlocker quiet(other);
                        other->setCurrentIndex(0);
                    }
            refreshPreview();
        });
        m_match->setCellWidget(0, col, combo);
        m_match->setColumnWidth(col, 120);
    }
    // The headings and their combos, with room for the scroll bar of a wide file.
    m_match->resizeRowToContents(0);
    // The height is the header, the combo row, the horizontal scroll bar and the frame on both
    // sides, so the grid never needs a vertical scroll.
    m_match->setFixedHeight(m_match->horizontalHeader()->sizeHint().height() + m_match->rowHeight(0)
                            + m_match->horizontalScrollBar()->sizeHint().height() + 2 * m_match->frameWidth());
}

// One entry per file column: the chosen field index, or -1 for "不导入" or a cell without a combo.
QList<int> ListImportWindow::mapping() const
{
    QList<int> out;
    for (int c = 0; c < m_match->columnCount(); ++c) {
        const auto* combo = qobject_cast<QComboBox*>(m_match->cellWidget(0, c));
        out << (combo ? combo->currentIndex() - 1 : -1);
    }
    return out;
}

ListImport::Options ListImportWindow::options() const
{
    // The level code is passed only while the combo is visible; an empty string also stands for
    // the first-level item.
    return {m_create->isChecked(), m_level->isHidden() ? QString() : m_level->currentData().toString()};
}

// The levels offered for new categories: the first level, or under each first-level category.
void ListImportWindow::showCategoryLevels()
{
    // The previous choice is remembered by its data and looked up again after the rebuild.
    const QString chosen = m_level->currentData().toString();
    // Rebuilding would otherwise fire currentIndexChanged and start another preview from inside
    // this one.
    const QSignalBlocker quiet(m_level);
    m_level->clear();
    m_level->addItem(tr("新分类建为一级分类"), QString());
    for (const QString& entry : m_preview.level1Entries)
        m_level->addItem(tr("新分类建在“%1”下").arg(entry), entry.left(2));
    // findData gives -1 when the remembered category has gone, and max turns that into item 0, the
    // first level.
    m_level->setCurrentIndex(std::max(0, m_level->findData(chosen)));
    // Visible only for a single category column, and usable only while unknown categories exist.
    m_level->setVisible(m_preview.oneCategoryColumn);
    m_level->setEnabled(!m_preview.unknownCategories.isEmpty());
}

void ListImportWindow::refreshPreview()
{
    // A failed read, an empty sheet or a database error all leave an empty preview with zero
    // counts, which disables the import.
    m_preview = {};
    if (m_read.ok && !m_sheet.rows.isEmpty()) {
        try {
            m_preview = ListImport(m_ctx.db, m_ctx.session).preview(kind(), m_sheet, mapping(), options());
        } catch (const DbError& e) {
            informDatabaseError(m_ctx.prompter, e.text());
        }
    }
    m_model->show(kind(), m_preview);
    // A list without pack columns previews as it always did.
    const QList<int> matched = mapping();
    // Column f + 3 shows field f; pack fields are hidden unless some file column is matched to
    // them.
    for (int f = 0; f < m_model->columnCount() - 3; ++f)
        m_grid->setColumnHidden(f + 3, ListImport::isPackField(kind(), f) && !matched.contains(f));
    m_grid->resizeColumnsToContents();
    // The reasons may be long: each shows whole in its tooltip.
    for (int c = 0; c < m_model->columnCount() - 1; ++c)
        m_grid->setColumnWidth(c, std::min(m_grid->columnWidth(c), c == 2 ? 260 : 200));
    m_create->setEnabled(!m_preview.unknownCategories.isEmpty());
    // The tooltip lists the unknown categories one per line.
    m_create->setToolTip(m_preview.unknownCategories.join(QLatin1Char('\n')));
    showCategoryLevels();
    // The refusal takes priority over the counts; with no file, or an unreadable one, the summary
    // is blank.
    if (!m_preview.refusal.isEmpty())
        m_summary->setText(m_preview.refusal);
    else if (m_read.ok && !m_path.isEmpty())
        m_summary->setText(tr("共 %1 行：新增 %2，更新 %3，不导入 %4")
                               .arg(m_preview.rows.size())
                               .arg(m_preview.added)
                               .arg(m_preview.updated)
                               .arg(m_preview.refused));
    else
        m_summary->clear();
    m_import->setEnabled(m_preview.added + m_preview.updated > 0);
}

void ListImportWindow::importRows()
{
    // Nothing to add or update means nothing to import.
    if (m_preview.added + m_preview.updated == 0)
        return;
    if (m_ctx.db.isDamaged()) {
        m_ctx.prompter.inform(Database::damagedRefusal(), tr("警告"), Prompter::Icon::Exclamation);
        return;
    }
    // The worker reads these copies, not the widgets, m_ctx.db or m_sheet.
    const ListImport::Kind k = kind();
    const QList<int> map = mapping();
    const ListImport::Options options = this->options();
    const ConnectionSettings settings = m_ctx.db.settings();
    const QString terminal = m_ctx.db.terminal();
    const Session& session = m_ctx.session;
    const ListImport::Sheet sheet = m_sheet;
    ListImport::Result r;
    BackgroundWork::run(this, tr("导入%1").arg(ListImport::kindName(k)), tr("正在导入……"), sheet.rows.size(),
                        [&](const BackgroundWork::Progress& p) {
                            // A connection of the worker's own: a connection serves the thread that opened it.
                            Database db;
                            // If the worker's connection can't open, r holds only the message,
                            // with ok left unset.
                            QString error;
                            if (!db.open(settings, &error)) {
                                r.message = Messages::databaseError(tr("导入没有完成，没有导入任何数据。"), error);
                                return;
                            }
                            // The new connection gets the SQLite settings when it is SQLite, and
                            // the same terminal as the main connection.
                            if (db.isSqlite())
                                db.applySqliteSettings();
                            db.setTerminal(terminal);
                            // Each progress report passes the done count to p; the total is
                            // ignored because run already got sheet.rows.size(), and p's answer
                            // goes back to apply.
                            r = ListImport(db, session).apply(k, sheet, map, options,
                                                              [&](qint64 done, qint64) { return p(done); });
                        });
    // Changes are announced only after a successful import, so other windows follow only real
    // changes.
    if (r.ok)
        m_ctx.db.changes().notify(r.changed);
    // Success and cancellation show an information icon; any other ending shows an exclamation.
    m_ctx.prompter.inform(r.message, tr("提示"), r.ok || r.cancelled ? Prompter::Icon::Information : Prompter::Icon::Exclamation);
    // After a successful import, category creation is switched off and the preview is made again
    // against the updated database.
    if (r.ok) {
        m_create->setChecked(false);
        refreshPreview();
    }
}

void ListImportWindow::exportTemplate()
{
    // The suggested file sits in Documents and is named after the chosen kind.
    const QString start = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                              .filePath(tr("%1导入模板.xlsx").arg(ListImport::kindName(kind())));
    const QString path = QFileDialog::getSaveFileName(this, tr("导出模板"), start, tr("Excel 工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return;
    // ".xlsx" is added when missing, checked case-insensitively: "list" becomes "list.xlsx", while
    // "List.XLSX" stays as it is.
    saveTemplate(path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".xlsx"));
}

void ListImportWindow::saveTemplate(const QString& path)
{
    QString error;
    // Reports either the saved path or the error text from writeTemplate.
    if (ListImport::writeTemplate(kind(), path, &error))
        m_ctx.prompter.inform(tr("模板已保存：%1").arg(QDir::toNativeSeparators(path)), tr("提示"),
                              Prompter::Icon::Information);
    else
        m_ctx.prompter.inform(error, tr("提示"), Prompter::Icon::Exclamation);
}
