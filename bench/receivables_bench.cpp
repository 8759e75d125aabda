// Receivables and sales queries on the seeded shop (2,000 customers, 1,000,000 sales
// lines, about 100,000 money movements): the ledger of the busiest customer, the
// repayment, the debtor list, the sales query by month and year to its first screen, the
// pick lists, and the export of a year. Each pick list and query is timed beside the
// same question asked the plain way (the statement as text, no index to help it).
#include "BenchShop.h"

#include "common/AppContext.h"
#include "common/Formats.h"
#include "common/Prompter.h"
#include "masterdata/ProductCatalog.h"
#include "receivables/ui/DebtorListWindow.h"
#include "receivables/ui/LedgerWindow.h"
#include "reports/ui/SalesQueryWindow.h"
#include "receivables/CustomerLedger.h"
#include "receivables/Debtors.h"
#include "receivables/ReceiptQuery.h"
#include "reports/QueryParts.h"
#include "reports/SalesQuery.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

bench::ShopCopy& copy();

// One copy of the seeded shop for every benchmark; the repayments it gets are a few cents.
struct Shop
{
    Database& db;
    Session session;
    QString busiest; // the customer with the most money movements
    QString second;  // and the one after
    QString debtor;  // the customer who owes most
    QString month;   // the last full month of sales
    QString year;    // the last full year
    QTemporaryDir work;

    static Shop& get()
    {
        static Shop shop;
        return shop;
    }

private:
    // The copy, opened as the program opens a shop (its schema brought up to date).
    Shop() : db(copy().db)
    {
        session.CurrentUser = QStringLiteral("admin");
        session.TodayText = QStringLiteral("2025-07-01");
        session.PrintUnitName = QStringLiteral("顺发五金交电");
        busiest = db.scalar(QStringLiteral("SELECT kehu FROM xianjin GROUP BY kehu ORDER BY COUNT(*) DESC LIMIT 1"))
                      .toString();
        second = db.scalar(QStringLiteral("SELECT kehu FROM xianjin GROUP BY kehu ORDER BY COUNT(*) DESC LIMIT 1 OFFSET 1"))
                     .toString();
        debtor = db.scalar(QStringLiteral("SELECT kehu FROM xianjin GROUP BY kehu "
                                          "ORDER BY SUM(yingshou) - SUM(yishou) DESC LIMIT 1"))
                     .toString();
        const QString last = db.scalar(QStringLiteral("SELECT MAX(shijian) FROM songhuodan")).toString();
        month = last.left(7);
        year = QString::number(last.left(4).toInt() - 1);
    }
};

bench::ShopCopy& copy()
{
    static bench::ShopCopy c;
    return c;
}

// A statement as text, as the plain way builds it, read to its last row.
qint64 readAll(const Database& db, const QString& sql)
{
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    if (!q.exec(sql))
        qFatal("%s", qPrintable(q.lastError().text()));
    qint64 n = 0;
    while (q.next())
        ++n;
    return n;
}

QString quoted(const QString& s)
{
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The ledger of the busiest customer: totals and the grid's first screen.
void BM_Ledger(benchmark::State& state)
{
    Shop& shop = Shop::get();
    AmountsModel model;
    CustomerLedger::Ledger ledger;
    for (auto _ : state) {
        ledger = CustomerLedger(shop.db, shop.session).search(shop.busiest);
        model.open(shop.db, ledger.grid);
        benchmark::DoNotOptimize(model.index(0, 3).data());
    }
    state.SetLabel(QStringLiteral("%1: %2 rows shown, debt %3")
                       .arg(shop.busiest).arg(model.rowCount()).arg(formatMoney(ledger.totals.debt()))
                       .toStdString());
}

void BM_LedgerPlain(benchmark::State& state)
{
    Shop& shop = Shop::get();
    for (auto _ : state) {
        QSqlQuery q(shop.db.handle());
        q.exec(QStringLiteral("select * from xianjin  where yingshou <> yishou and kehu = ") + quoted(shop.busiest)
               + QStringLiteral(" order by shijian,bianhao"));
        Decimal a, b;
        while (q.next()) {
            a += val(q.value(QStringLiteral("yingshou")).toString());
            b += val(q.value(QStringLiteral("yishou")).toString());
        }
        benchmark::DoNotOptimize(a - b);
    }
}

// "收款确认": a repayment of 0.01 by the largest debtor, committed (fsync included).
void BM_RepaymentCommit(benchmark::State& state)
{
    bench::ShopCopy& c = copy();
    const CustomerLedger ledger(c.db, c.session);
    const QString debtor = Shop::get().debtor;
    for (auto _ : state) {
        const auto r = ledger.repay({debtor, QStringLiteral("客户还款"), QStringLiteral("0.01"),
                                     QStringLiteral("admin"), QStringLiteral("2025-07-01")});
        if (r.refusal)
            state.SkipWithError(qPrintable(r.refusal->text));
    }
}

// The debtor list: the rebuild of qiankuan, the grand total and the grid's first screen.
void BM_DebtorList(benchmark::State& state)
{
    bench::ShopCopy& c = copy();
    AmountsModel model;
    Debtors::Listing listing;
    for (auto _ : state) {
        listing = Debtors(c.db, c.session).load();
        model.open(c.db, listing.grid);
        benchmark::DoNotOptimize(model.index(0, 3).data());
    }
    while (model.canFetchMore())
        model.fetchMore();
    state.SetLabel(QStringLiteral("%1 debtors, total %2").arg(model.rowCount()).arg(formatMoney(listing.grandTotal))
                       .toStdString());
}

void BM_DebtorListPlain(benchmark::State& state)
{
    bench::ShopCopy& c = copy();
    for (auto _ : state) {
        QSqlQuery q(c.db.handle());
        q.exec(QStringLiteral("delete from qiankuan"));
        q.exec(QStringLiteral("insert into qiankuan select kehu as 客户,sum(yingshou) as 应收款,sum(yishou) as 已收款,"
                              "sum(yingshou)-sum(yishou) as 欠款 from xianjin group by kehu"));
        q.exec(QStringLiteral("select SUM(欠款) as qiank from qiankuan"));
        q.next();
        benchmark::DoNotOptimize(q.value(0));
        readAll(c.db, QStringLiteral("select * from qiankuan where 欠款 > 0 order by 欠款 desc"));
    }
}

// The sales query by month (12) and by year (13): the exact total and the grid's first
// screen of rows through the lazy model.
void BM_SalesQuery(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const int type = int(state.range(0));
    const QString period = type == 12 ? shop.month : shop.year;
    AmountsModel model;
    SalesQuery::Outcome out;
    for (auto _ : state) {
        out = SalesQuery(shop.db, shop.session).run(type, period, {});
        model.open(shop.db, out.grid);
        benchmark::DoNotOptimize(model.index(0, 6).data());
    }
    state.SetLabel(QStringLiteral("%1: first screen %2 rows").arg(period).arg(model.rowCount()).toStdString());
}

// The year's grid scrolled to its last line, as a user holding Page Down or pressing
// Ctrl+End gets it, with the exact total under it: every line read once.
void BM_SalesQueryAllRows(benchmark::State& state)
{
    Shop& shop = Shop::get();
    AmountsModel model;
    model.setNumberColumns({4, 5});
    model.setMoneyColumns({6});
    Decimal total;
    for (auto _ : state) {
        const SalesQuery query(shop.db, shop.session);
        const SalesQuery::Outcome out = query.run(13, shop.year, {});
        model.open(shop.db, out.grid);
        while (model.canFetchMore())
            model.fetchMore();
        benchmark::DoNotOptimize(model.index(model.rowCount() - 1, 6).data());
        total = query.total(13, shop.year, {});
    }
    state.SetLabel(QStringLiteral("%1: %2 rows, total %3").arg(shop.year).arg(model.rowCount()).arg(formatMoney(total))
                       .toStdString());
}

// The exact total under the grid, computed once the first screen is up.
void BM_SalesQueryTotal(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const int type = int(state.range(0));
    const QString period = type == 12 ? shop.month : shop.year;
    Decimal total;
    for (auto _ : state)
        benchmark::DoNotOptimize(total = SalesQuery(shop.db, shop.session).total(type, period, {}));
    state.SetLabel(QStringLiteral("%1: total %2").arg(period, formatMoney(total)).toStdString());
}

void BM_SalesQueryPlain(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const int type = int(state.range(0));
    const QString period = type == 12 ? shop.month : shop.year;
    const int length = type == 12 ? 7 : 4;
    for (auto _ : state) {
        QSqlQuery q(shop.db.handle());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select * from songhuodan  where substr(shijian, 1, %1) = ").arg(length) + quoted(period));
        Decimal total;
        while (q.next())
            total += val(q.value(QStringLiteral("jine")).toString());
        benchmark::DoNotOptimize(total);
    }
}

const Pick kPicks[] = {Pick::Day, Pick::Month, Pick::Year, Pick::Customer, Pick::Product, Pick::Shipper, Pick::Number};

QString plainPick(Pick pick)
{
    switch (pick) {
    case Pick::Day:
        return QStringLiteral("select distinct  shijian from songhuodan order by  shijian DESC");
    case Pick::Month:
        return QStringLiteral("select distinct substr(shijian, 1, 7) as ye from songhuodan order by  substr(shijian, 1, 7) DESC");
    case Pick::Year:
        return QStringLiteral("select distinct substr(shijian, 1, 4) as ye from songhuodan order by  substr(shijian, 1, 4) DESC");
    case Pick::Customer:
        return QStringLiteral("select distinct kehu from songhuodan order by  kehu");
    case Pick::Product:
        return QStringLiteral("select distinct pinming from songhuodan order by  pinming");
    case Pick::Shipper:
        return QStringLiteral("select distinct fahuoren from songhuodan order by  fahuoren");
    default:
        return QStringLiteral("select distinct bianhao  from songhuodan order by  bianhao DESC");
    }
}

const char* pickName(Pick pick)
{
    switch (pick) {
    case Pick::Day: return "days";
    case Pick::Month: return "months";
    case Pick::Year: return "years";
    case Pick::Customer: return "customers";
    case Pick::Product: return "products";
    case Pick::Shipper: return "shippers";
    default: return "numbers";
    }
}

// A selector's list to its first screen (what a list box fetches before it shows).
void BM_PickList(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const Pick pick = kPicks[state.range(0)];
    const ProductCatalog catalog(shop.db);
    QSqlQueryModel model;
    for (auto _ : state) {
        model.setQuery(catalog.open(SalesQuery::pickList(pick)));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetLabel(QStringLiteral("%1: first screen %2").arg(QLatin1String(pickName(pick))).arg(model.rowCount())
                       .toStdString());
}

void BM_PickListPlain(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const Pick pick = kPicks[state.range(0)];
    QSqlQueryModel model;
    for (auto _ : state) {
        QSqlQuery q(shop.db.handle());
        q.exec(plainPick(pick));
        model.setQuery(std::move(q));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetLabel(pickName(pick));
}

// "输出数据" of a year's sales query: the rows read and the .xlsx written.
void BM_ExportYear(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const QString path = shop.work.filePath(QStringLiteral("year.xlsx"));
    qsizetype rows = 0;
    for (auto _ : state) {
        const ExportTable table = SalesQuery(shop.db, shop.session).exportTable(13, shop.year, {}, false, {});
        QString error;
        if (!XlsxWriter::write(table, path, &error))
            state.SkipWithError(qPrintable(error));
        rows = table.rows.size();
    }
    state.SetLabel(QStringLiteral("%1 rows, %2 KB").arg(rows).arg(QFileInfo(path).size() / 1024).toStdString());
}

// A statement of 100,000 rows (the first of that year) written to .xlsx.
void BM_Export100000Rows(benchmark::State& state)
{
    Shop& shop = Shop::get();
    ExportTable table = SalesQuery(shop.db, shop.session).exportTable(13, shop.year, {}, false, {});
    table.rows.resize(std::min<qsizetype>(table.rows.size(), 100000));
    const QString path = shop.work.filePath(QStringLiteral("100000.xlsx"));
    for (auto _ : state) {
        QString error;
        if (!XlsxWriter::write(table, path, &error))
            state.SkipWithError(qPrintable(error));
    }
    state.SetLabel(QStringLiteral("%1 rows, %2 KB").arg(table.rows.size()).arg(QFileInfo(path).size() / 1024)
                       .toStdString());
}

// The rows of that export alone, read from the database into the sheet.
void BM_ExportYearRows(benchmark::State& state)
{
    Shop& shop = Shop::get();
    qsizetype rows = 0;
    for (auto _ : state)
        rows = SalesQuery(shop.db, shop.session).exportTable(13, shop.year, {}, false, {}).rows.size();
    state.SetLabel(QStringLiteral("%1 rows").arg(rows).toStdString());
}

// The export of the busiest customer's year statement (the ledger export).
void BM_ExportLedger(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const QString path = shop.work.filePath(QStringLiteral("ledger.xlsx"));
    qsizetype rows = 0;
    for (auto _ : state) {
        const ExportTable table = CustomerLedger(shop.db, shop.session).exportTable(shop.busiest);
        QString error;
        if (!XlsxWriter::write(table, path, &error))
            state.SkipWithError(qPrintable(error));
        rows = table.rows.size();
    }
    state.SetLabel(QStringLiteral("%1 rows").arg(rows).toStdString());
}

// The windows beside their services: each is shown offscreen on the copy, and a span runs
// from the click to the window painted (bench::PaintedSpan). The desk is not open behind
// them; the dialogs are windows of their own, so it would not be painted again anyway.
struct Screens
{
    RecordingPrompter prompter;
    AppContext ctx;

    Screens() : ctx{copy().db, Shop::get().session, *copy().folder, prompter} {}

    template <typename Window>
    static bool show(Window& w)
    {
        w.show();
        return bench::waitExposed(&w);
    }
    template <typename T>
    static T* child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QLatin1String(name));
    }
};

// "搜索" with the busiest customer in the box, then the one after, in turn (the same
// customer searched again would change nothing on screen): the totals and the grid's first
// screen painted. Beside BM_Ledger.
void BM_LedgerWindow(benchmark::State& state)
{
    Screens screens;
    LedgerWindow w(screens.ctx);
    if (!Screens::show(w))
        return state.SkipWithError("the ledger never showed");
    auto* box = Screens::child<QComboBox>(&w, "DataCombo1");
    auto* search = Screens::child<QPushButton>(&w, "Command1");
    box->setEditText(Shop::get().second);
    w.search(); // the grid is shown from the first search on
    QCoreApplication::processEvents();
    bench::PaintedSpan span(&w, Screens::child<QTableView>(&w, "DataGrid1")->viewport());
    int i = 0;
    for (auto _ : state) {
        box->setEditText(i++ % 2 ? Shop::get().second : Shop::get().busiest);
        if (!span.time(state, [&] { search->click(); })) {
            state.SkipWithError("the ledger was not painted");
            break;
        }
    }
    state.SetLabel(Screens::child<QLabel>(&w, "Label8")->text().toStdString());
}

// "收款确认" of 0.01 by the largest debtor in the ledger window: the repayment committed,
// the ledger shown again and painted. Beside BM_RepaymentCommit.
void BM_RepaymentWindow(benchmark::State& state)
{
    Screens screens;
    LedgerWindow w(screens.ctx);
    if (!Screens::show(w))
        return state.SkipWithError("the ledger never showed");
    Screens::child<QComboBox>(&w, "DataCombo1")->setEditText(Shop::get().debtor);
    w.search();
    QCoreApplication::processEvents();
    auto* amount = Screens::child<QLineEdit>(&w, "Text2");
    auto* confirm = Screens::child<QPushButton>(&w, "Command2");
    bench::PaintedSpan span(&w, Screens::child<QTableView>(&w, "DataGrid1")->viewport());
    for (auto _ : state) {
        amount->setText(QStringLiteral("0.01"));
        QCoreApplication::processEvents();
        if (!span.time(state, [&] { confirm->click(); })) {
            state.SkipWithError("the ledger was not painted");
            break;
        }
        if (!screens.prompter.texts().isEmpty())
            return state.SkipWithError(qPrintable(screens.prompter.last()));
    }
}

// The debtor list opened from the desk's menu: the window built, shown and its grid's first
// screen painted. Beside BM_DebtorList.
void BM_DebtorListWindow(benchmark::State& state)
{
    Screens screens;
    double cpuMs = 0;
    for (auto _ : state) {
        if (!bench::timeOpening(state, [&] { return std::make_unique<DebtorListWindow>(screens.ctx); }, cpuMs))
            state.SkipWithError("the list was not painted");
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpuMs, benchmark::Counter::kAvgIterations);
}

// "查询" of the sales query by month (12) or year (13) in its window, the last full one and
// the one before in turn (the same query again would change nothing on screen): the rows'
// first screen painted. The exact total under the grid is not in the span; the counter
// "total_ms" says how long after the click it showed. Beside BM_SalesQuery.
void BM_SalesQueryWindow(benchmark::State& state)
{
    Screens screens;
    const int type = int(state.range(0));
    SalesQueryWindow w(screens.ctx, type);
    if (!Screens::show(w))
        return state.SkipWithError("the query never showed");
    const QString last = type == 12 ? Shop::get().month : Shop::get().year;
    const QString before = type == 12 ? QDate::fromString(last + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"))
                                            .addMonths(-1)
                                            .toString(QStringLiteral("yyyy-MM"))
                                      : QString::number(last.toInt() - 1);
    auto* period = Screens::child<QComboBox>(&w, "DataCombo1");
    auto* query = Screens::child<QPushButton>(&w, "Command1");
    auto* total = Screens::child<QLabel>(&w, "Label4");
    bench::PaintedSpan span(&w, Screens::child<QTableView>(&w, "DataGrid1")->viewport());
    double totalMs = 0;
    int i = 0;
    for (auto _ : state) {
        period->setEditText(i++ % 2 ? before : last);
        const auto clicked = bench::Clock::now();
        if (!span.time(state, [&] { query->click(); })) {
            state.SkipWithError("the rows were not painted");
            break;
        }
        state.PauseTiming();
        QElapsedTimer waited;
        waited.start();
        while (total->text().isEmpty() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        totalMs += bench::secondsSince(clicked) * 1000;
        state.ResumeTiming();
    }
    state.counters["total_ms"] = benchmark::Counter(totalMs, benchmark::Counter::kAvgIterations);
    state.SetLabel(QStringLiteral("%1 / %2, total %3").arg(last, before, total->text()).toStdString());
}

} // namespace

BENCHMARK(BM_LedgerWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RepaymentWindow)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DebtorListWindow)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SalesQueryWindow)->Arg(12)->Arg(13)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Ledger)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LedgerPlain)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RepaymentCommit)->Iterations(50)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DebtorList)->Iterations(10)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DebtorListPlain)->Iterations(5)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SalesQuery)->Arg(12)->Arg(13)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SalesQueryAllRows)->Iterations(2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SalesQueryTotal)->Arg(12)->Arg(13)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SalesQueryPlain)->Arg(12)->Arg(13)->Iterations(2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PickList)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PickListPlain)->DenseRange(0, 6)->Iterations(2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportYear)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Export100000Rows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportYearRows)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportLedger)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
