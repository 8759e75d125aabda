// Returns and corrections on the seeded shop (100,000 products, 1,000,000 sales lines):
// committing a sales return, voiding and deleting a sales document, the performance
// statistics of a month for all staff, and the first screen of a year of the audit log.
#include "BenchShop.h"

#include "common/AppContext.h"
#include "common/Prompter.h"
#include "returns/ui/SalesReturnWindow.h"

#include "masterdata/ProductCatalog.h"
#include "common/AppContext.h"
#include "common/Prompter.h"
#include "reports/PerformanceStats.h"
#include "reports/ui/PerformanceWindow.h"
#include "returns/Corrections.h"
#include "returns/SalesReturn.h"
#include "users/AuditLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlQueryModel>

#include <memory>

namespace {

struct SoldLine
{
    QString customer, code, name;
};

// The one seeded copy the benchmarks share, plus the inputs that the return and correction
// benchmarks use up; `db`, `session` and `folder` come from bench::ShopCopy.
struct Shop : bench::ShopCopy
{
    QList<SoldLine> sold;   // lines that can be returned once
    QStringList numbers;    // sales documents to void or delete, each used once
    QString busyMonth;      // the month with the most money rows

    // Built on the first call and kept for the whole run, so a line returned or a number taken by
    // one benchmark stays gone for every later one.
    static Shop& get()
    {
        static Shop shop;
        return shop;
    }

private:
    Shop()
    {
        // The session is the administrator with today fixed at 2025-07-01, the same date the
        // return inputs below carry.
        session.CurrentUserKey = QStringLiteral("admin-key");
        session.AdminKey = session.CurrentUserKey;
        session.TodayText = QStringLiteral("2025-07-01");
        // Lines with a quantity of at least 1 and an id that leaves 7 when divided by 211, so the
        // picks spread over the whole table; at most 3,000.
        QSqlQuery q = db.exec(QStringLiteral("SELECT kehu, bianma, pinming FROM songhuodan "
                                             "WHERE shuliang >= 1 AND id % 211 = 7 LIMIT 3000"));
        while (q.next())
            sold << SoldLine{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
        // Void and delete both draw from this list. At 50 iterations and 3 repetitions, each of
        // them takes 150 numbers.
        q = db.exec(QStringLiteral("SELECT bianhao FROM xianjin WHERE zhaiyao = '发货' AND id % 37 = 3 LIMIT 4000"));
        while (q.next())
            numbers << q.value(0).toString();
        // substr(shijian, 1, 7) keeps the year and month, for example "2025-03", and the month
        // with the most xianjin rows wins.
        busyMonth = db.scalar(QStringLiteral("SELECT substr(shijian, 1, 7) FROM xianjin GROUP BY 1 "
                                             "ORDER BY COUNT(*) DESC LIMIT 1"))
                        .toString();
        // A busy year of corrections: 20,000 rows through 2025.
        WriteTransaction tx(db);
        // The day of the month cycles through 1 to 28, so every generated date is valid. For
        // example, i = 13 gives "2025-02-14 10:13:00". The one transaction commits all 20,000 rows
        // at once.
        for (int i = 0; i < 20000; ++i) {
            const QString when = QStringLiteral("2025-%1-%2 10:%3:00")
                                     .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                     .arg(i % 60, 2, 10, QLatin1Char('0'));
            db.exec(QStringLiteral("INSERT INTO caozuojilu(shijian, caozuoyuan, dongzuo, bianhao, neirong) "
                                   "VALUES (?, 'admin', '作废销售单', ?, '客户：基准')"),
                    {when, QString::number(i)})
                .finish();
        }
        tx.commit();
    }
};

// Takes from the end of the list. On an empty list it marks the benchmark as failed and returns an
// empty string, which the caller still passes on.
QString takeNumber(benchmark::State& state, Shop& shop)
{
    if (shop.numbers.isEmpty()) {
        state.SkipWithError("no documents left");
        return {};
    }
    return shop.numbers.takeLast();
}

// One line returned and committed: the checks again, the number, the lines, the money
// row, the stock.
void BM_SalesReturnCommit(benchmark::State& state)
{
    Shop& shop = Shop::get();
    SalesReturn ret(shop.db, shop.session);
    // The static index survives between repetitions and wraps with the modulo over `sold`.
    static int i = 0; // every repetition returns other lines
    for (auto _ : state) {
        // The pick, the cancel and addLine run untimed, so only commit() is measured.
        state.PauseTiming();
        const SoldLine& line = shop.sold[i++ % shop.sold.size()];
        // Clears whatever the previous iteration left in the return before the next line is added.
        ret.cancel();
        const auto added = ret.addLine({line.customer, QStringLiteral("admin"), line.code, line.name,
                                        QStringLiteral("个"), QStringLiteral("1"), QStringLiteral("1"),
                                        QStringLiteral("1.00"), {}, QStringLiteral("2025-07-01")});
        state.ResumeTiming();
        // A refused line ends the loop, with the refusal's text reported as the error.
        if (added.refusal) {
            state.SkipWithError(qPrintable(added.refusal->text));
            break;
        }
        const auto r = ret.commit({{}, QStringLiteral("2025-07-01")});
        if (r.refusal)
            state.SkipWithError(qPrintable(r.refusal->text));
    }
}

// The same return through the window ("销售退货" shown offscreen): "退货确认", "否" to the
// print question, and the window made ready for the next return.
void BM_SalesReturnCommitWindow(benchmark::State& state)
{
    Shop& shop = Shop::get();
    // These are static so the window is built and shown only once per run. The prompter and the
    // context it refers to must outlive the window.
    static RecordingPrompter prompter;
    static AppContext ctx{shop.db, shop.session, *shop.folder, prompter};
    static std::unique_ptr<SalesReturnWindow> window;
    if (!window) {
        window = std::make_unique<SalesReturnWindow>(ctx);
        window->show();
        if (!bench::waitExposed(window.get()))
            qFatal("the return window did not show");
    }
    // Every question the prompter gets is answered no, which includes the print question after the
    // commit.
    prompter.defaultAnswer = false;
    // Finds a child by object name and fills it as a line edit or as an editable combo box. A name
    // it does not find is ignored.
    const auto set = [](const char* name, const QString& text) {
        QObject* o = window->findChild<QObject*>(QLatin1String(name));
        if (auto* e = qobject_cast<QLineEdit*>(o))
            e->setText(text);
        else if (auto* c = qobject_cast<QComboBox*>(o))
            c->setEditText(text);
    };
    static int i = 1500; // other lines than the service's benchmark
    for (auto _ : state) {
        const SoldLine& line = shop.sold[i++ % shop.sold.size()];
        set("DataCombo1", line.customer);
        set("DataCombo4", QStringLiteral("admin"));
        set("Text1", line.code);
        set("Text18", line.name);
        set("DataCombo3", QStringLiteral("个"));
        set("Text4", QStringLiteral("1"));
        set("Text5", QStringLiteral("1"));
        set("Text6", QStringLiteral("1.00"));
        // Emptied here so that any entry afterwards belongs to this line.
        prompter.entries.clear();
        window->addLine();
        // Anything recorded by addLine is taken as a refusal.
        if (!prompter.entries.isEmpty()) {
            state.SkipWithError(qPrintable(prompter.entries.first().text));
            break;
        }
        // Only commitReturn() falls inside the span. Its time is the manual time that the
        // registration asks for.
        const bench::Span span;
        window->commitReturn();
        span.stop(state);
        // Events queued by the commit run outside the timed span.
        QCoreApplication::processEvents();
        // Only messages count as failures, because questions such as the print question are
        // expected.
        for (const auto& e : prompter.entries)
            if (e.kind == RecordingPrompter::Entry::Message)
                state.SkipWithError(qPrintable(e.text));
    }
}

void BM_VoidSale(benchmark::State& state)
{
    Shop& shop = Shop::get();
    // Each iteration uses up one document number.
    const Corrections c(shop.db, shop.session);
    for (auto _ : state) {
        state.PauseTiming();
        const QString number = takeNumber(state, shop);
        state.ResumeTiming();
        const auto r = c.voidSale(number, QStringLiteral("基准"));
        if (!r.done)
            state.SkipWithError(qPrintable(r.notice.text));
    }
}

void BM_DeleteDocument(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const Corrections c(shop.db, shop.session);
    for (auto _ : state) {
        state.PauseTiming();
        const QString number = takeNumber(state, shop);
        state.ResumeTiming();
        const auto r = c.deleteDocument(number);
        if (!r.done)
            state.SkipWithError(qPrintable(r.notice.text));
    }
}

// "确定" with every staff member ticked, and "查询" of the same month.
void BM_MonthStatisticsAllStaff(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const PerformanceStats stats(shop.db);
    // Kept outside the loop so the label can report the last run's group count.
    int rows = 0;
    for (auto _ : state) {
        // "5" is the same value the window's Text4 box is given.
        const auto all = stats.forAllStaff(shop.busyMonth, QStringLiteral("5"));
        const auto month = stats.monthTotals(shop.busyMonth);
        rows = int(all.rows.size());
        // Keeps the month totals from being discarded as unused.
        benchmark::DoNotOptimize(month.sales);
    }
    state.SetLabel(QStringLiteral("%1, %2 staff groups").arg(shop.busyMonth).arg(rows).toStdString());
}

// The same month as the statistics window does it: "全体员工" ticked, "确定" and "查询"
// clicked; the window shows the table, the totals and the chart of the month.
void BM_MonthStatisticsWindow(benchmark::State& state)
{
    Shop& shop = Shop::get();
    // Unlike the return window, this window and its prompter are built anew for every repetition.
    RecordingPrompter prompter;
    AppContext ctx{shop.db, shop.session, *shop.folder, prompter};
    PerformanceWindow window(ctx);
    window.show();
    // Lets the window finish its startup before its boxes are set.
    QCoreApplication::processEvents();
    // Check1 ticked and the same month chosen in both month boxes ask for the whole staff over one
    // month.
    window.findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(true);
    window.findChild<QComboBox*>(QStringLiteral("DataCombo2"))->setCurrentText(shop.busyMonth);
    window.findChild<QComboBox*>(QStringLiteral("DataCombo3"))->setCurrentText(shop.busyMonth);
    window.findChild<QLineEdit*>(QStringLiteral("Text4"))->setText(QStringLiteral("5"));
    auto* ok = window.findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* query = window.findChild<QPushButton*>(QStringLiteral("Command3"));
    for (auto _ : state) {
        ok->click();
        query->click();
    }
    // Messages are checked only once, after the loop, so a failure marks the whole repetition.
    if (!prompter.texts().isEmpty())
        state.SkipWithError(qPrintable(prompter.texts().join(u'|')));
    state.SetLabel(shop.busyMonth.toStdString());
}

// The audit log of a year to the first screen of rows the grid fetches.
void BM_AuditLogYear(benchmark::State& state)
{
    Shop& shop = Shop::get();
    // The catalog serves here only to open the audit listing.
    const ProductCatalog catalog(shop.db);
    QSqlQueryModel model;
    for (auto _ : state) {
        // setQuery runs the query, but rowCount() counts only the rows fetched so far. The timing
        // therefore covers the first batch, not the whole year.
        model.setQuery(catalog.open(AuditLog::listing(QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"))));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetLabel(QStringLiteral("first fetch %1 rows").arg(model.rowCount()).toStdString());
}

} // namespace

// A fixed 50 iterations bound how many sold lines or numbers a repetition uses up.
BENCHMARK(BM_SalesReturnCommit)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)->ReportAggregatesOnly(true);
// Manual time means only the Span inside the loop is reported.
BENCHMARK(BM_SalesReturnCommitWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_VoidSale)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_DeleteDocument)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)->ReportAggregatesOnly(true);
// Without Iterations, the library chooses the count; nothing is used up here.
BENCHMARK(BM_MonthStatisticsAllStaff)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_MonthStatisticsWindow)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_AuditLogYear)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Setup and the benchmark run are left to bench::benchMain.
int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
