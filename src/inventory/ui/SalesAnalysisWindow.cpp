/*
 * Builds the analysis window in three columns: categories and their products on the left, stock
 * and sales ranking choices with a result grid and one product's estimate in the middle, and a bar
 * chart on the right. Choosing a category sets the prefix that both the product list and the stock
 * rankings use. Choosing a ranking refills the grid and replaces the chart. Choosing a product, or
 * editing the day count, recomputes the estimate and the supplier grid. Each query goes through a
 * fresh SalesAnalysis built for the session's day, and a database error is reported through the
 * prompter instead of being thrown on.
 */
#include "inventory/ui/SalesAnalysisWindow.h"

#include "common/KeyFilter.h"
#include "common/Prompter.h"
#include "common/Session.h"
#include "masterdata/ProductCatalog.h"
#include "widgets/ChartAxis.h"
#include "widgets/NumberBoxes.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "widgets/ScreenFit.h"
#include "datastore/Database.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QSqlQueryModel>
#include <QPushButton>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A named list widget pre-filled with the given captions.
QListWidget* list(const QString& name, QWidget* parent, const QStringList& items = {})
{
    auto* l = new QListWidget(parent);
    l->setObjectName(name);
    l->addItems(items);
    return l;
}

// A read-only table without row numbers whose last column takes the spare width.
QTableWidget* grid(const QString& name, QWidget* parent)
{
    auto* t = new QTableWidget(parent);
    t->setObjectName(name);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setTabKeyNavigation(false); // Tab moves on through the window; the arrows walk the cells
    return t;
}

// Rebuilds the table from a ranking. clear() drops the headers and items, then the headings set
// the column count and the rows set the row count; rows shorter than the headings leave their
// later cells empty.
void fill(QTableWidget* t, const SalesAnalysis::Ranking& r)
{
    t->clear();
    t->setColumnCount(int(r.headings.size()));
    t->setHorizontalHeaderLabels(r.headings);
    t->setRowCount(int(r.rows.size()));
    for (int i = 0; i < r.rows.size(); ++i)
        for (int c = 0; c < r.rows.at(i).size(); ++c) {
            auto* item = new QTableWidgetItem(r.rows.at(i).at(c));
            // A cell is right-aligned only when it is the last cell of its row, is not column 0,
            // and its row has a matching entry in r.values; for example, row 2 of three-cell rows,
            // with values holding at least three entries, right-aligns cell 2.
            if (c > 0 && i < r.values.size() && c == r.rows.at(i).size() - 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            t->setItem(i, c, item);
        }
    // Done after all the items are in, so the widths fit the new text.
    t->resizeColumnsToContents();
}

} // namespace

SalesAnalysisWindow::SalesAnalysisWindow(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("fenxi"));
    setWindowTitle(tr("分析与研究"));
    auto* layout = new QHBoxLayout(this);

    // Categories and products.
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(tr("商品分类"), this));
    m_categoryList = list(QStringLiteral("List2"), this);
    left->addWidget(m_categoryList, 1);
    auto* prefixRow = new QHBoxLayout;
    m_prefix = FormHelpers::box(QStringLiteral("Text1"), this);
    // Only chooseCategory writes the prefix; it stays empty until a category is chosen.
    m_prefix->setReadOnly(true);
    m_prefix->setMaximumWidth(50);
    prefixRow->addWidget(FormHelpers::caption(tr("商品分类首号："), this));
    prefixRow->addWidget(m_prefix);
    prefixRow->addStretch();
    left->addLayout(prefixRow);
    // This heading starts every stock ranking's chart title.
    m_categoryHeading = new QLabel(tr("不分类别"), this);
    m_categoryHeading->setObjectName(QStringLiteral("Label7"));
    left->addWidget(m_categoryHeading);
    // listProducts swaps this model's query; the list view shows its first column.
    m_products = new QSqlQueryModel(this);
    m_productList = new QListView(this);
    m_productList->setObjectName(QStringLiteral("List3"));
    m_productList->setModel(m_products);
    m_productList->setUniformItemSizes(true);
    m_productList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left->addWidget(m_productList, 2);
    layout->addLayout(left, 2);

    // The rankings and the product's estimate.
    auto* middle = new QVBoxLayout;
    // Row 0 asks for the largest stock, and every other row asks for the smallest (see
    // chooseStockRanking).
    m_stockList = list(QStringLiteral("List1"), this, SalesAnalysis::stockChoices());
    m_stockList->setMaximumHeight(60);
    middle->addWidget(m_stockList);
    // Each row's index is cast to SalesAnalysis::Sales, so the captions must keep the enum's
    // order.
    m_salesList = list(QStringLiteral("List4"), this, SalesAnalysis::salesChoices());
    m_salesList->setMaximumHeight(120);
    middle->addWidget(m_salesList);
    m_grid = grid(QStringLiteral("DataGrid1"), this);
    middle->addWidget(m_grid, 2);

    auto* product = new QGroupBox(this);
    auto* form = new QGridLayout(product);
    m_name = new QLabel(product);
    m_name->setObjectName(QStringLiteral("Label_name"));
    m_stock = new QLabel(product);
    m_stock->setObjectName(QStringLiteral("Label_stock"));
    m_average = new QLabel(product);
    m_average->setObjectName(QStringLiteral("Label_average"));
    m_daysLeft = new QLabel(product);
    m_daysLeft->setObjectName(QStringLiteral("Label_days"));
    m_days = FormHelpers::box(QStringLiteral("Text2"), product);
    // setText does not emit textEdited, so this default leaves the sales captions as
    // salesChoices() built them.
    m_days->setText(QStringLiteral("10"));
    m_days->setMaximumWidth(40);
    m_days->installEventFilter(new NumericKeyFilter(ctx.prompter, m_days));
    NumberBoxes::guard(m_days, ctx.prompter);
    form->addWidget(new QLabel(tr("商品名称："), product), 0, 0);
    form->addWidget(m_name, 0, 1, 1, 3);
    form->addWidget(new QLabel(tr("目前库存量："), product), 1, 0);
    form->addWidget(m_stock, 1, 1);
    auto* averageCaption = new QHBoxLayout;
    averageCaption->addWidget(new QLabel(tr("近"), product));
    averageCaption->addWidget(m_days);
    averageCaption->addWidget(new QLabel(tr("天平均每天销售量："), product));
    form->addLayout(averageCaption, 2, 0);
    form->addWidget(m_average, 2, 1);
    form->addWidget(new QLabel(tr("照此推算此商品大约还能销售"), product), 3, 0);
    form->addWidget(m_daysLeft, 3, 1);
    form->addWidget(new QLabel(tr("天"), product), 3, 2);
    form->setColumnStretch(3, 1);
    middle->addWidget(product);
    middle->addWidget(new QLabel(tr("供货价格最低的三个供货单位"), this));
    m_suppliers = grid(QStringLiteral("DataGrid2"), this);
    m_suppliers->setMaximumHeight(130);
    m_suppliers->setMinimumHeight(50); // three rows; less on a small screen rather than off it
    middle->addWidget(m_suppliers);
    layout->addLayout(middle, 3);

    auto* right = new QVBoxLayout;
    m_chart = new QChartView(this);
    m_chart->setObjectName(QStringLiteral("Chart1"));
    m_chart->setRenderHint(QPainter::Antialiasing);
    m_chart->setMinimumWidth(420);
    right->addWidget(m_chart, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* close = FormHelpers::button(QStringLiteral("Command1"), tr("关闭"), this);
    buttons->addWidget(close);
    right->addLayout(buttons);
    layout->addLayout(right, 3);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Chosen by selection: the focus alone makes a row current without choosing it.
    connect(m_categoryList, &QListWidget::itemSelectionChanged, this, [this] {
        // An emptied selection does nothing, so the last chosen category stays in force.
        const QList<QListWidgetItem*> chosen = m_categoryList->selectedItems();
        if (!chosen.isEmpty())
            chooseCategory(m_categoryList->row(chosen.first()));
    });
    // Both activation and a plain click run the ranking, so on a platform where one click also
    // activates, the query runs twice.
    connect(m_stockList, &QListWidget::itemActivated, this, [this](QListWidgetItem* i) { chooseStockRanking(m_stockList->row(i)); });
    connect(m_stockList, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { chooseStockRanking(m_stockList->row(i)); });
    connect(m_salesList, &QListWidget::itemActivated, this, [this](QListWidgetItem* i) { chooseSalesRanking(m_salesList->row(i)); });
    connect(m_salesList, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { chooseSalesRanking(m_salesList->row(i)); });
    // The selection model exists only after setModel. The product is chosen by its displayed text,
    // which showEstimate passes on as the name.
    connect(m_productList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndexList chosen = m_productList->selectionModel()->selectedIndexes();
        if (!chosen.isEmpty())
            chooseProduct(chosen.first().data().toString());
    });
    // textEdited fires only on the user's edits to the day count.
    connect(m_days, &QLineEdit::textEdited, this, [this] {
        // The sales rankings name the period they will cover.
        const QStringList captions = SalesAnalysis::salesChoices(std::max(days(), 1));
        for (int i = 0; i < captions.size() && i < m_salesList->count(); ++i)
            m_salesList->item(i)->setText(captions.at(i));
        showEstimate();
    });
    enterPressesButtons(this);
    ScreenFit::resizeWithin(this, {1240, 700});

    try {
        m_categories = analysis().categories();
        // Blocking signals keeps the fill from choosing a category, and row -1 leaves none
        // current, so nothing is chosen until the user picks.
        const QSignalBlocker quiet(m_categoryList);
        for (const SalesAnalysis::Category& c : m_categories)
            m_categoryList->addItem(c.entry);
        m_categoryList->setCurrentRow(-1);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
    // If the categories failed to load, the list stays empty but products are still listed for an
    // empty prefix.
    listProducts({});
    // An empty ranking clears the grid and installs an untitled, empty chart.
    showRanking(SalesAnalysis::Ranking{}, QString());
}

void SalesAnalysisWindow::listProducts(const QString& prefix)
{
    try {
        m_products->setQuery(ProductCatalog(m_ctx.db).open(SalesAnalysis::products(prefix)));
    } catch (const DbError& e) {
        // The list is emptied, not left showing the previous category's products.
        m_products->clear();
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

SalesAnalysis SalesAnalysisWindow::analysis() const
{
    // The session's day text must be yyyy-MM-dd; anything else falls back to the system date. The
    // text is read again on every call.
    QDate today = QDate::fromString(m_ctx.session.TodayText, QStringLiteral("yyyy-MM-dd"));
    if (!today.isValid())
        today = QDate::currentDate();
    return SalesAnalysis(m_ctx.db, today);
}

int SalesAnalysisWindow::days() const
{
    // Non-numeric or empty text gives 0 and negatives are clamped to 0; callers that need at least
    // one day clamp again.
    return std::max(0, m_days->text().trimmed().toInt());
}

void SalesAnalysisWindow::chooseCategory(int row)
{
    // Guards against rows past the loaded categories, for example when loading them failed.
    if (row < 0 || row >= m_categories.size())
        return;
    const SalesAnalysis::Category& c = m_categories.at(row);
    m_prefix->setText(c.prefix);
    m_categoryHeading->setText(c.entry + tr(" 类"));
    listProducts(c.prefix);
}

void SalesAnalysisWindow::chooseStockRanking(int row)
{
    if (row < 0)
        return;
    try {
        // Uses the prefix as it stands, empty until a category is chosen.
        const auto r = analysis().stockRanking(m_prefix->text(), row == 0 ? SalesAnalysis::Stock::Largest
                                                                            : SalesAnalysis::Stock::Smallest);
        // With no result, the choose-a-category prompt is shown and the grid and chart keep their
        // previous content.
        if (!r) {
            m_ctx.prompter.inform(SalesAnalysis::chooseCategoryText(), tr("提示"), Prompter::Icon::Stop);
            return;
        }
        // The title is the category heading, a space, then the chosen row's caption.
        showRanking(*r, m_categoryHeading->text() + QLatin1Char(' ') + m_stockList->item(row)->text());
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void SalesAnalysisWindow::chooseSalesRanking(int row)
{
    if (row < 0)
        return;
    // A sales ranking covers every category; the heading keeps naming the category
    // whose products are listed beside it.
    try {
        // Unlike the stock rankings, no prefix is passed.
        showRanking(analysis().salesRanking(SalesAnalysis::Sales(row), std::max(days(), 1)), m_salesList->item(row)->text());
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void SalesAnalysisWindow::chooseProduct(const QString& name)
{
    // Kept so that later edits to the day count can recompute the estimate for this product.
    m_product = name;
    showEstimate();
}

void SalesAnalysisWindow::showEstimate()
{
    if (m_product.isEmpty())
        return;
    m_name->setText(m_product);
    try {
        // days() is passed unclamped here, so zero can reach estimate().
        const SalesAnalysis::Estimate e = analysis().estimate(m_product, days());
        m_stock->setText(e.stock.toString() + e.baseUnit);
        m_average->setText(e.dailyAverage.rounded(3).toString() + e.baseUnit);
        // A missing days-left value shows as blank.
        m_daysLeft->setText(e.daysLeft ? QString::number(*e.daysLeft) : QString());
        fill(m_suppliers, e.suppliers);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void SalesAnalysisWindow::showRanking(const SalesAnalysis::Ranking& r, const QString& title)
{
    fill(m_grid, r);
    // A new chart for every ranking; the view keeps no other state between rankings.
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    if (!r.rows.isEmpty()) {
        auto* set = new QBarSet(r.valueHeading);
        QStringList names;
        double top = 0;
        // Starting both bounds at 0 keeps zero inside the value axis range.
        double bottom = 0; // returns can sell below zero
        // The product name is the first column that is not a code.
        const int nameColumn = r.headings.value(0) == tr("商品编号") ? 1 : 0;
        for (int i = 0; i < r.rows.size(); ++i) {
            // A row past the end of values gets a default-constructed value.
            const double v = r.values.value(i).toDouble();
            *set << v;
            top = std::max(top, v);
            bottom = std::min(bottom, v);
            QString n = r.rows.at(i).at(nameColumn);
            // Names longer than eight characters keep their first seven plus an ellipsis; a
            // ten-character name shows as eight.
            names << (n.size() > 8 ? n.left(7) + QStringLiteral("…") : n);
        }
        auto* series = new QBarSeries;
        series->append(set);
        series->setLabelsVisible(true);
        chart->addSeries(series);
        auto* x = new QBarCategoryAxis;
        x->append(names);
        // Slanted so that long names do not overlap.
        x->setLabelsAngle(-45);
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        auto* y = new QValueAxis;
        setRoundRange(y, bottom, top);
        y->setTitleText(r.valueHeading);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
    }
    QChart* old = m_chart->chart();
    m_chart->setChart(chart);
    // setChart gives up ownership of the previous chart without deleting it, so it is deleted
    // here, after the new chart is in place.
    delete old;
}
