// The purchasing window's actions on the seeded shop (100,000 products, 200,000 purchase
// lines): committing a 20-line delivery, committing a return, and every purchase query
// mode with the first page its grid fetches. The two commits are timed twice: the service
// alone, and the window's slot that the button reaches, with everything the window does
// after it.
#include "BenchShop.h"

#include "common/AppContext.h"
#include "common/Prompter.h"
#include "purchasing/ui/PurchasingWindow.h"

#include "purchasing/PurchaseDocument.h"
#include "purchasing/PurchaseQueries.h"
#include "purchasing/ReturnToSupplier.h"
#include "purchasing/StockIn.h"
#include "purchasing/Suppliers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlQueryModel>

#include <memory>

namespace {

// The writable copy, opened once for every benchmark of the run, and the conditions the
// benchmarks draw on.
struct Shop : bench::ShopCopy
{
    QStringList names;          // spread over the catalogue
    QStringList stockedNames;   // products with at least 50 in stock
    QString busyDate;           // the day with the most purchase lines
    QString returnDate;         // a day with returns
    QString busyProduct;        // the product bought most often
    QString returnedProduct;    // a product that was returned
    QString busySupplier;       // the supplier with the most lines
    QString returnSupplier;     // a supplier that got goods back
    QString number;             // a document in the middle of the series

    static Shop& get()
    {
        static Shop shop;
        return shop;
    }

private:
    QString first(const char* sql)
    {
        return db.scalar(QString::fromUtf8(sql)).toString();
    }

    Shop()
    {
        session.CurrentUserKey = QStringLiteral("admin-key");
        session.AdminKey = session.CurrentUserKey;
        session.TodayText = QStringLiteral("2025-07-01");
        QSqlQuery q = db.exec(QStringLiteral("SELECT pinming FROM pinming WHERE id % 97 = 5"));
        while (q.next())
            names << q.value(0).toString();
        q = db.exec(QStringLiteral("SELECT pinming FROM pinming WHERE shuliang >= 50 AND id % 13 = 1"));
        while (q.next())
            stockedNames << q.value(0).toString();
        busyDate = first("SELECT shijian FROM jinhuo GROUP BY shijian ORDER BY COUNT(*) DESC LIMIT 1");
        returnDate = first("SELECT shijian FROM jinhuo WHERE shuliang < 0 GROUP BY shijian "
                           "ORDER BY COUNT(*) DESC LIMIT 1");
        busyProduct = first("SELECT pinming FROM jinhuo GROUP BY pinming ORDER BY COUNT(*) DESC LIMIT 1");
        returnedProduct = first("SELECT pinming FROM jinhuo WHERE shuliang < 0 GROUP BY pinming "
                                "ORDER BY COUNT(*) DESC LIMIT 1");
        busySupplier = first("SELECT beizhu FROM jinhuo WHERE shuliang > 0 GROUP BY beizhu "
                             "ORDER BY COUNT(*) DESC LIMIT 1");
        returnSupplier = first("SELECT beizhu FROM jinhuo WHERE shuliang < 0 GROUP BY beizhu "
                               "ORDER BY COUNT(*) DESC LIMIT 1")
                             .mid(5); // after "退货给： "
        number = first("SELECT b FROM jinhuo WHERE id = (SELECT MAX(id) / 2 FROM jinhuo)");
    }
};

PurchaseLineInput lineFor(const QString& name, int i)
{
    const QString quantity = QString::number(5 + i % 20);
    const QString price = QStringLiteral("3.25");
    return {{}, name, QStringLiteral("个"), quantity, price, purchaseLineAmountText(quantity, price),
            QStringLiteral("基准供货商"), QStringLiteral("2025-07-01"), QStringLiteral("1101")};
}

// A delivery of 20 lines: 18 known products and two new ones, committed.
void BM_StockInCommit20Lines(benchmark::State& state)
{
    Shop& shop = Shop::get();
    PurchaseDocument document(shop.db);
    StockIn stockIn(shop.db, shop.session, document);
    int i = 0;
    int fresh = 0;
    for (auto _ : state) {
        state.PauseTiming();
        document.switchTo(PurchaseDocument::Mode::Entry);
        for (int k = 0; k < 20; ++k, ++i) {
            const QString name = k < 18 ? shop.names[(i * 7) % shop.names.size()]
                                        : QStringLiteral("基准新商品%1").arg(++fresh);
            const auto r = stockIn.addLine(lineFor(name, i));
            if (!r.done)
                state.SkipWithError(qPrintable(r.notice.text));
        }
        state.ResumeTiming();
        const auto r = stockIn.commit();
        if (!r.done)
            state.SkipWithError(qPrintable(r.notice.text));
    }
}

// Adding one line: the checks, the code of a new product, the scratch insert.
void BM_StockInAddLine(benchmark::State& state)
{
    Shop& shop = Shop::get();
    PurchaseDocument document(shop.db);
    StockIn stockIn(shop.db, shop.session, document);
    int i = 0;
    for (auto _ : state) {
        const QString name = i % 2 ? shop.names[(i * 3) % shop.names.size()] : QStringLiteral("基准新品%1").arg(i);
        const auto r = stockIn.addLine(lineFor(name, i));
        if (!r.done)
            state.SkipWithError(qPrintable(r.notice.text));
        if (++i % 50 == 0) {
            state.PauseTiming();
            document.switchTo(PurchaseDocument::Mode::Entry);
            state.ResumeTiming();
        }
    }
    document.clear();
}

// A return of three products, committed.
void BM_ReturnCommit(benchmark::State& state)
{
    Shop& shop = Shop::get();
    PurchaseDocument document(shop.db);
    ReturnToSupplier back(shop.db, shop.session, document);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        document.switchTo(PurchaseDocument::Mode::Return);
        for (int k = 0; k < 3; ++k, ++i) {
            PurchaseLineInput line = lineFor(shop.stockedNames[(i * 11) % shop.stockedNames.size()], i);
            line.quantity = QStringLiteral("1");
            line.amount = purchaseLineAmountText(line.quantity, line.price);
            const auto r = back.addLine(line);
            if (!r.done)
                state.SkipWithError(qPrintable(r.notice.text));
        }
        state.ResumeTiming();
        const auto r = back.commit();
        if (!r.done)
            state.SkipWithError(qPrintable(r.notice.text));
    }
}

// The purchasing window shown offscreen on the shop, as the desk opens it.
struct Window
{
    RecordingPrompter prompter;
    AppContext ctx;
    std::unique_ptr<PurchasingWindow> window;

    static Window& get()
    {
        static Window w;
        return w;
    }

    // Types a line into the fields and adds it the way the mode's button does.
    void addLine(const PurchaseLineInput& line, bool isReturn)
    {
        const struct
        {
            const char* name;
            QString text;
        } fields[] = {{"Text8", line.name},     {"Text7", line.unit},   {"Text4", line.quantity},
                      {"Text5", line.price},    {"Text10", line.category}};
        for (const auto& f : fields)
            window->findChild<QLineEdit*>(QLatin1String(f.name))->setText(f.text);
        window->findChild<QComboBox*>(QStringLiteral("DataCombo5"))->setEditText(line.supplier);
        window->findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(line.date);
        if (isReturn)
            window->addReturnLine();
        else
            window->addLine();
    }

private:
    Window() : ctx{Shop::get().db, Shop::get().session, *Shop::get().folder, prompter}
    {
        window = std::make_unique<PurchasingWindow>(ctx);
        window->show();
        if (!bench::waitExposed(window.get()))
            qFatal("the purchasing window did not show");
    }
};

// The window said only that the document was stored.
void checkCommitted(benchmark::State& state, RecordingPrompter& prompter)
{
    for (const auto& e : prompter.entries)
        if (e.kind == RecordingPrompter::Entry::Message && !e.text.contains(QStringLiteral("操作完成")))
            state.SkipWithError(qPrintable(e.text));
    prompter.entries.clear();
}

// The same delivery as BM_StockInCommit20Lines through the window: "入库单确认" and what the
// window does after it (its lists, the grid, the next number; the notice to every list).
void BM_StockInCommit20LinesWindow(benchmark::State& state)
{
    Shop& shop = Shop::get();
    Window& w = Window::get();
    int i = 100000; // other products than the service's benchmark
    int fresh = 0;
    for (auto _ : state) {
        w.window->enterStockIn();
        for (int k = 0; k < 20; ++k, ++i) {
            const QString name = k < 18 ? shop.names[(i * 7) % shop.names.size()]
                                        : QStringLiteral("基准窗口新商品%1").arg(++fresh);
            w.addLine(lineFor(name, i), false);
        }
        checkCommitted(state, w.prompter); // the lines went in
        const bench::Span span;
        w.window->commitStockIn();
        span.stop(state);
        QCoreApplication::processEvents();
        checkCommitted(state, w.prompter);
    }
}

// The same return as BM_ReturnCommit through the window: "退货单确认" and what follows.
void BM_ReturnCommitWindow(benchmark::State& state)
{
    Shop& shop = Shop::get();
    Window& w = Window::get();
    int i = 5000;
    for (auto _ : state) {
        w.window->enterReturn();
        for (int k = 0; k < 3; ++k, ++i) {
            PurchaseLineInput line = lineFor(shop.stockedNames[(i * 11) % shop.stockedNames.size()], i);
            line.quantity = QStringLiteral("1");
            line.category.clear();
            w.addLine(line, true);
        }
        checkCommitted(state, w.prompter);
        const bench::Span span;
        w.window->commitReturn();
        span.stop(state);
        QCoreApplication::processEvents();
        checkCommitted(state, w.prompter);
    }
}

// "立即查询" in each mode: the total, and the grid's first page as the lazy model
// fetches it.
// Stock-in's supplier box: every supplier of an earlier delivery.
void BM_SupplierList(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const Suppliers suppliers(shop.db);
    qsizetype rows = 0;
    for (auto _ : state)
        rows = suppliers.stockInSuppliers().size();
    state.SetLabel(std::to_string(rows) + " rows");
}

void BM_PurchaseQuery(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const int mode = int(state.range(0));
    const QString conditions[] = {{},
                                  shop.busyDate,
                                  shop.busyProduct,
                                  shop.busySupplier,
                                  shop.returnDate,
                                  shop.returnedProduct,
                                  shop.returnSupplier,
                                  shop.number};
    PurchaseQueries queries(shop.db, shop.session);
    QSqlQueryModel model;
    PurchaseQueries::Outcome out;
    for (auto _ : state) {
        out = queries.run(mode, conditions[mode]);
        model.setQuery(queries.open(out.listing));
        benchmark::DoNotOptimize(model.rowCount());
    }
    if (!out.ran)
        state.SkipWithError(qPrintable(out.notice.text));
    while (model.canFetchMore())
        model.fetchMore();
    state.SetLabel(QStringLiteral("mode %1 rows %2 total %3").arg(mode).arg(model.rowCount()).arg(out.total).toStdString());
}

} // namespace

BENCHMARK(BM_StockInCommit20Lines)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StockInAddLine)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReturnCommit)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_StockInCommit20LinesWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReturnCommitWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SupplierList)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_PurchaseQuery)->DenseRange(1, 7)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
