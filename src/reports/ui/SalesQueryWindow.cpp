#include "reports/ui/SalesQueryWindow.h"

#include "common/Formats.h"
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "masterdata/ProductCatalog.h"
#include "reports/QueryParts.h"
#include "reports/SalesQuery.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

SalesQueryWindow::SalesQueryWindow(AppContext ctx, int queryType, QWidget* parent)
    : QueryFrame(ctx, QStringLiteral("chaxun2"), parent), m_type(SalesQuery::type(queryType))
{
    setWindowTitle(tr("数 据 查 询 (对帐）"));
    m_first = addSelector(QStringLiteral("DataCombo1"));
    m_second = addSelector(QStringLiteral("DataCombo2"));
    m_total = addTotal(tr("合计金额："), QStringLiteral("Label4"));
    m_totals->addStretch();
    QPushButton* query = addButton(QStringLiteral("Command1"), tr("查询"));
    m_print = addButton(QStringLiteral("Command2"), tr("打印"));
    m_export = addButton(QStringLiteral("Command4"), tr("输出数据"), tr("把查询的结果生成到Exice表格里"));
    m_exportPictures = addButton(QStringLiteral("Command5"), tr("输出数据(图)"),
                                 tr("把查询的结果连商品图片一起生成到Exice表格里"));
    QPushButton* close = addButton(QStringLiteral("Command3"), tr("关闭"));
    m_model->setNumberColumns({4, 5});
    m_model->setMoneyColumns({6});

    connect(query, &QPushButton::clicked, this, &SalesQueryWindow::runQuery);
    connect(m_print, &QPushButton::clicked, this, &SalesQueryWindow::printStatement);
    connect(m_export, &QPushButton::clicked, this, [this] { exportRows(false); });
    connect(m_exportPictures, &QPushButton::clicked, this, [this] { exportRows(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    showResultButtons(false);

    if (!m_type) {
        m_first.show(false);
        m_second.show(false);
        return;
    }
    m_title->setText(m_type->title);
    m_first.caption->setText(m_type->firstLabel);
    m_second.caption->setText(m_type->secondLabel);
    m_first.show(m_type->first != Pick::None);
    m_second.show(m_type->second != Pick::None);
    fillSelector(m_first, SalesQuery::pickList(m_type->first));
    fillSelector(m_second, SalesQuery::pickList(m_type->second));
    if (m_type->first == Pick::Product)
        connect(m_first.box, &QComboBox::editTextChanged, this, &SalesQueryWindow::productTyped);
    setTabOrder(m_first.box, m_second.box);
    setTabOrder(m_second.box, query);
    // The grid after "查询": the keyboard starts in the first selection box.
    setTabOrder(query, m_grid);
    followChanges(ShopChange::Kinds(ShopChange::Documents) | ShopChange::Customers | ShopChange::Staff
                      | ShopChange::Products,
                  [this] { reread(); });
}

void SalesQueryWindow::reread()
{
    // The product list follows the typed text; the other lists are read again as they are.
    for (const auto& [s, pick] : {std::pair{m_first, m_type->first}, std::pair{m_second, m_type->second}})
        if (pick != Pick::None && pick != Pick::Product)
            refillSelector(s, SalesQuery::pickList(pick));
    if (!m_listed)
        return;
    const SalesQuery service(m_ctx.db, m_ctx.session);
    try {
        const SalesQuery::Outcome out = service.run(m_type->type, m_shown->first, m_shown->second);
        if (out.kind != SalesQuery::Outcome::Kind::Listed) {
            // Its last rows were voided or deleted elsewhere: the answer is now "none".
            clearRows();
            cancelTotal();
            m_total->clear();
            m_listed = false;
            return;
        }
        keepingPlace([&] { showRows(out.grid); });
        showTotal(service);
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

void SalesQueryWindow::showTotal(const SalesQuery& service)
{
    // The rows show at once; a year's total is added up meanwhile, and shown with them
    // when it is ready. The label stays empty until then.
    if (const auto sum = service.totalQuery(m_type->type, m_shown->first, m_shown->second))
        showTotalWhenReady(*sum, [this](const Decimal& total) { m_total->setText(formatMoney(total) + tr(" 元")); });
}

SalesQueryWindow* SalesQueryWindow::showOver(AppContext ctx, QWidget* desk)
{
    return showModal(new SalesQueryWindow(ctx, ctx.session.QueryType.toInt(), desk));
}

void SalesQueryWindow::productTyped(const QString& text)
{
    // Typing filters the list by the catalogue; picking an entry must not refilter it.
    if (m_filtering
        || (m_first.box->currentIndex() >= 0 && m_first.box->itemText(m_first.box->currentIndex()) == text))
        return;
    // Refilling the list resets the box; the typed text stays as typed.
    m_filtering = true;
    try {
        m_first.model->setQuery(ProductCatalog(m_ctx.db).open(SalesQuery::productsLike(text)));
    } catch (const DbError& e) {
        databaseError(e.text());
    }
    m_first.box->setCurrentIndex(-1);
    m_first.box->setEditText(text);
    m_filtering = false;
}

void SalesQueryWindow::showResultButtons(bool shown)
{
    m_print->setVisible(shown);
    m_export->setVisible(shown);
    m_exportPictures->setVisible(shown);
}

bool SalesQueryWindow::ready()
{
    return m_type != nullptr;
}

void SalesQueryWindow::runQuery()
{
    query();
}

bool SalesQueryWindow::query()
{
    if (!ready())
        return false;
    const Shown asked{m_first.box->currentText(), m_second.box->currentText()};
    SalesQuery::Outcome out;
    try {
        out = SalesQuery(m_ctx.db, m_ctx.session).run(m_type->type, asked.first, asked.second);
    } catch (const DbError& e) {
        databaseError(e.text());
        return false;
    }
    if (out.kind == SalesQuery::Outcome::Kind::Refused) {
        stop(out.message);
        return false;
    }
    showResultButtons(true);
    // A day, month or year that finds nothing leaves the rows shown as they were.
    if (out.kind == SalesQuery::Outcome::Kind::Listed || m_type->type >= 21)
        m_listed = out.kind == SalesQuery::Outcome::Kind::Listed;
    if (out.kind == SalesQuery::Outcome::Kind::Listed) {
        m_shown = asked;
        m_total->clear();
        showRows(out.grid);
        stretchColumn(2);
        showTotal(SalesQuery(m_ctx.db, m_ctx.session));
        return true;
    }
    // Nothing found: a day query leaves the grid as it was, and so do the summaries
    // by month and year (an empty grid stays the empty result of this selection); the
    // others show their empty grid without a total.
    if (m_type->type < 21) {
        if (!m_shown)
            m_shown = asked;
        if (m_type->type == 11)
            return true;
    } else {
        m_shown = asked;
        showRows(out.grid);
        cancelTotal();
        m_total->clear();
        m_print->hide();
    }
    stop(out.message);
    return true;
}

void SalesQueryWindow::printStatement()
{
    if (!ready() || !m_shown)
        return;
    try {
        const ListSheet sheet = SalesQuery(m_ctx.db, m_ctx.session)
                                    .statement(m_type->type, m_shown->first, m_shown->second, m_title->text());
        printSheet(sheet, tr("对帐单"));
    } catch (const DbError& e) {
        databaseError(e.text());
    }
}

void SalesQueryWindow::exportRows(bool withPictures)
{
    if (!ready())
        return;
    // The picture export runs the selected query again, checks and messages included;
    // the plain one hands over the rows on screen (querying first when there are none).
    if ((withPictures || !m_shown) && !query())
        return;
    if (!m_shown)
        return;
    ExportTable table;
    try {
        table = SalesQuery(m_ctx.db, m_ctx.session)
                    .exportTable(m_type->type, m_shown->first, m_shown->second, withPictures, m_ctx.folder.imageDir());
    } catch (const DbError& e) {
        databaseError(e.text());
        return;
    }
    saveExport(table, tr("销售查询"));
}
