// The sales desk's actions on the seeded shop (100,000 products, 1,000,000 sales lines):
// adding a line (by the service, and as the desk's window adds it), a scan of a product's
// code against a scan of its box's barcode, the recompute after deleting one, committing a 20-line document, the
// product name search and the code lookup.
#include "BenchShop.h"
#include "DiskLoad.h"

#include "common/AppContext.h"
#include "common/Prompter.h"
#include "datastore/ScratchTables.h"
#include "masterdata/Barcode.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductCatalog.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/SalesDraft.h"
#include "salesdesk/ui/MainWindow.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <QSqlQuery>
#include <QSqlQueryModel>

namespace {

// The writable copy, opened once for every benchmark of the run.
struct Shop : bench::ShopCopy
{
    QStringList names;
    QStringList codes;

    static Shop& get()
    {
        static Shop shop;
        return shop;
    }

private:
    Shop()
    {
        // Every 100th product: spread over the catalogue.
        QSqlQuery q = db.exec(QStringLiteral("SELECT pinming, bianma FROM pinming WHERE id % 100 = 7"));
        while (q.next()) {
            names << q.value(0).toString();
            codes << q.value(1).toString();
        }
    }
};

SalesDraft::LineInput lineFor(const QString& name, int i)
{
    SalesDraft::LineInput in;
    in.customer = QStringLiteral("基准客户");
    in.issuer = QStringLiteral("admin");
    in.name = name;
    in.unit = QStringLiteral("个");
    in.quantity = QString::number(1 + i % 5);
    in.price = QStringLiteral("12.5");
    in.amount = SalesDraft::amountText(in.quantity, in.price);
    in.documentNumber = QStringLiteral("000001");
    in.date = QStringLiteral("2025-07-01");
    in.received = QStringLiteral("0");
    return in;
}

void clearDesk(Shop& shop)
{
    WriteTransaction tx(shop.db);
    ScratchTables(shop.db).clearDesk();
    tx.commit();
}

// Adding lines; with `underLoad` another program syncs writes to the same disk meanwhile.
void addLines(benchmark::State& state, bool underLoad)
{
    Shop& shop = Shop::get();
    clearDesk(shop);
    std::unique_ptr<bench::DiskLoad> load;
    if (underLoad)
        load = std::make_unique<bench::DiskLoad>(shop.dir.filePath(QStringLiteral("load.bin")).toStdString());
    SalesDraft draft(shop.db, shop.session);
    int i = 0;
    for (auto _ : state) {
        const auto r = draft.addLine(lineFor(shop.names[i % shop.names.size()], i));
        if (r.refusal)
            state.SkipWithError(qPrintable(r.refusal->text));
        if (++i % 50 == 0) { // a document of 50 lines, then the next
            state.PauseTiming();
            clearDesk(shop);
            draft.startNew();
            state.ResumeTiming();
        }
    }
    clearDesk(shop);
}

void BM_AddLine(benchmark::State& state) { addLines(state, false); }

// The barcode of the box the i-th product of boxedCodes() is given for the scans below.
QString boxBarcode(int i)
{
    const QString digits = QStringLiteral("699%1").arg(i, 9, 10, QLatin1Char('0'));
    return digits + Barcode::checkDigit(digits);
}

// Gives each priced product of Shop::codes a box of 12 with a barcode of its own, once per
// run, and returns their codes: the shop then has packs, and both scans below go the way a
// shop with packs goes.
const QStringList& boxedCodes(Shop& shop)
{
    static QStringList boxed;
    if (!boxed.isEmpty())
        return boxed;
    WriteTransaction tx(shop.db);
    const ProductCatalog catalog(shop.db);
    const PackUnits packs(shop.db);
    for (const QString& code : shop.codes) {
        const auto product = catalog.byCode(code);
        if (!product || product->salePrice <= Decimal())
            continue;
        packs.save(product->id, {PackUnit{0, product->id, QStringLiteral("箱"), Decimal::fromInt(12),
                                          boxBarcode(int(boxed.size())), std::nullopt, std::nullopt}});
        boxed << code;
    }
    tx.commit();
    return boxed;
}

// A scan of a product's code (`pack` false) or of its box's barcode, each a new line of
// another product; documents of 50 lines.
void scanLines(benchmark::State& state, bool pack)
{
    Shop& shop = Shop::get();
    const QStringList& codes = boxedCodes(shop);
    clearDesk(shop);
    SalesDraft draft(shop.db, shop.session);
    SalesDraft::LineInput heading = lineFor(QString(), 0);
    // Every scan a product not yet on the document (the tiny shop has fewer than 50).
    const int lines = std::min(50, int(codes.size()));
    int i = 0;
    for (auto _ : state) {
        const int at = i % int(codes.size());
        const auto r = draft.scan(pack ? boxBarcode(at) : codes[at], heading);
        if (r.refusal || r.raised) {
            state.SkipWithError(r.refusal ? qPrintable(r.refusal->text) : "a line was raised, not added");
            break;
        }
        if (++i % lines == 0) {
            state.PauseTiming();
            clearDesk(shop);
            draft.startNew();
            state.ResumeTiming();
        }
    }
    clearDesk(shop);
}

void BM_ScanProductCode(benchmark::State& state) { scanLines(state, false); }
void BM_ScanBoxBarcode(benchmark::State& state) { scanLines(state, true); }
void BM_AddLineUnderDiskLoad(benchmark::State& state) { addLines(state, true); }

// The real desk, offscreen at 1366×768, open on the copy with its customer chosen.
struct OpenDesk
{
    RecordingPrompter prompter;
    AppContext ctx;
    MainWindow window;
    bool shown = false;

    explicit OpenDesk(Shop& shop) : ctx{shop.db, shop.session, *shop.folder, prompter}, window(ctx)
    {
        clearDesk(shop);
        if (!window.openDesk())
            return;
        window.resize(1366, 768);
        window.show();
        shown = bench::waitExposed(&window);
        window.findChild<QComboBox*>(QStringLiteral("DataCombo1"))->setEditText(QStringLiteral("基准客户"));
    }
    template <typename T = QLineEdit>
    T* child(const char* name) const
    {
        return window.findChild<T*>(QLatin1String(name));
    }
};

// Adding a line the way the desk's window does it, on the real desk offscreen: the line's
// boxes hold a product, its unit, quantity and price as typed, and Enter on "添 加" adds it.
// Timed is the draft's line and everything the desk does of it afterwards; `painted` adds
// the painting that follows (the lines grid, the totals, the emptied boxes), without it the
// repaint is drawn untimed before the next line is typed.
void addLinesOnDesk(benchmark::State& state, bool painted)
{
    Shop& shop = Shop::get();
    OpenDesk desk(shop);
    if (!desk.shown) {
        state.SkipWithError("the desk did not open");
        return;
    }
    QLineEdit* name = desk.child("Text5");
    QLineEdit* quantity = desk.child("Text6");
    QLineEdit* price = desk.child("Text1");
    auto* unit = desk.child<QComboBox>("DataCombo5");
    auto* add = desk.child<QPushButton>("Command1");
    auto* cancel = desk.child<QPushButton>("Command4");
    bench::PaintedSpan span(&desk.window);
    int i = 0;
    for (auto _ : state) {
        if (!painted)
            state.PauseTiming();
        const SalesDraft::LineInput in = lineFor(shop.names[i % shop.names.size()], i);
        name->setText(in.name);
        unit->setEditText(in.unit);
        quantity->setText(in.quantity);
        price->setText(in.price);
        add->setFocus();
        QCoreApplication::processEvents();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        if (painted) {
            if (!span.time(state, [&] { QCoreApplication::sendEvent(add, &enter); }))
                state.SkipWithError("the desk was not painted");
        } else {
            state.ResumeTiming();
            QCoreApplication::sendEvent(add, &enter);
            state.PauseTiming();
            QCoreApplication::processEvents();
        }
        if (!desk.prompter.texts().isEmpty()) {
            state.SkipWithError(qPrintable(desk.prompter.last()));
            break;
        }
        if (++i % 50 == 0) // a document of 50 lines, then the next
            cancel->click();
        if (!painted)
            state.ResumeTiming();
    }
    cancel->click();
    clearDesk(shop);
}

void BM_AddLineOnDesk(benchmark::State& state) { addLinesOnDesk(state, false); }
void BM_AddLineOnDeskPainted(benchmark::State& state) { addLinesOnDesk(state, true); }

void BM_DeleteLineRecompute(benchmark::State& state)
{
    Shop& shop = Shop::get();
    clearDesk(shop);
    SalesDraft draft(shop.db, shop.session);
    for (int i = 0; i < 20; ++i)
        draft.addLine(lineFor(shop.names[i % shop.names.size()], i));
    int i = 20;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 id = ScratchTables(shop.db).deskLines().constFirst().id;
        state.ResumeTiming();
        draft.deleteLine(id, nullptr);
        benchmark::DoNotOptimize(draft.recompute(QStringLiteral("0"), nullptr));
        state.PauseTiming();
        draft.addLine(lineFor(shop.names[i % shop.names.size()], i));
        ++i;
        state.ResumeTiming();
    }
    clearDesk(shop);
}

void BM_Commit20Lines(benchmark::State& state)
{
    Shop& shop = Shop::get();
    clearDesk(shop);
    SalesDraft draft(shop.db, shop.session);
    SalesCommit commit(shop.db, shop.session);
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        draft.startNew();
        for (int k = 0; k < 20; ++k, ++i)
            draft.addLine(lineFor(shop.names[(i * 7) % shop.names.size()], i));
        SalesCommit::Input in;
        in.customer = QStringLiteral("基准客户");
        in.issuer = QStringLiteral("admin");
        in.date = QStringLiteral("2025-07-01");
        in.total = draft.runningTotal().toFixed(2);
        in.received = QStringLiteral("0");
        in.profit = draft.runningProfit().toFixed(2);
        state.ResumeTiming();
        const auto r = commit.commit(in);
        if (r.refusal)
            state.SkipWithError(qPrintable(r.refusal->text));
    }
}

// What the product list shows while the name box is typed in: the query and its first
// page, as the lazy model fetches it.
void BM_NameSearch(benchmark::State& state)
{
    Shop& shop = Shop::get();
    ProductCatalog catalog(shop.db);
    const QStringList texts = {QStringLiteral("扳手"), QStringLiteral("不锈钢"), QStringLiteral("胶带4"),
                               QStringLiteral("地漏99"), QStringLiteral("没有这种商品")};
    const QString text = texts[state.range(0)];
    QSqlQueryModel model;
    for (auto _ : state) {
        model.setQuery(catalog.open(ProductCatalog::productsNamedLike(text)));
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetLabel(text.toStdString() + " rows shown " + std::to_string(model.rowCount()));
}

// Every product whose name holds "12", every row read (the search of the purchasing and
// price windows reads them all).
void BM_NameSearchAllRows(benchmark::State& state)
{
    Shop& shop = Shop::get();
    ProductCatalog catalog(shop.db);
    QSqlQueryModel model;
    for (auto _ : state) {
        model.setQuery(catalog.open(ProductCatalog::productsNamedLike(QStringLiteral("12"))));
        while (model.canFetchMore())
            model.fetchMore();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetLabel(std::to_string(model.rowCount()) + " rows");
}

// A drop-down's list read whole, as the box fills it.
void readWhole(benchmark::State& state, const ListQuery& list)
{
    Shop& shop = Shop::get();
    ProductCatalog catalog(shop.db);
    QSqlQueryModel model;
    for (auto _ : state) {
        model.setQuery(catalog.open(list));
        while (model.canFetchMore())
            model.fetchMore();
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetLabel(std::to_string(model.rowCount()) + " rows");
}

// The remark drop-down opened after a commit: the list read again, every row.
void BM_RemarkList(benchmark::State& state)
{
    readWhole(state, SalesDraft::remarkList());
}

// The unit drop-down as the desk opens: the units of the products.
void BM_UnitList(benchmark::State& state)
{
    readWhole(state, SalesDraft::productUnitList());
}

void BM_CodeLookup(benchmark::State& state)
{
    Shop& shop = Shop::get();
    SalesDraft draft(shop.db, shop.session);
    int i = 0;
    for (auto _ : state) {
        const auto c = draft.chooseByCode(shop.codes[i++ % shop.codes.size()]);
        if (!c)
            state.SkipWithError("code not found");
    }
}

// The code lookup as the desk does it: the code box holds all but the last digit of a
// product's code, the last key is typed, and the product shows on the line (name, unit,
// price, picture) and is painted. Beside BM_CodeLookup, its service.
void BM_CodeLookupOnDesk(benchmark::State& state)
{
    Shop& shop = Shop::get();
    OpenDesk desk(shop);
    if (!desk.shown) {
        state.SkipWithError("the desk did not open");
        return;
    }
    QLineEdit* code = desk.child("Text4");
    QLineEdit* name = desk.child("Text5");
    bench::PaintedSpan span(&desk.window);
    int i = 0;
    for (auto _ : state) {
        const QString full = shop.codes[i++ % shop.codes.size()];
        code->setFocus();
        code->setText(full.chopped(1));
        QCoreApplication::processEvents();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + full.back().digitValue(), Qt::NoModifier, full.right(1));
        if (!span.time(state, [&] { QCoreApplication::sendEvent(code, &key); }))
            state.SkipWithError("the line was not painted");
        if (name->text().isEmpty()) {
            state.SkipWithError("code not found");
            break;
        }
    }
}

// The first screenful of every product, as the desk opens its list.
void BM_AllProductsFirstPage(benchmark::State& state)
{
    Shop& shop = Shop::get();
    ProductCatalog catalog(shop.db);
    QSqlQueryModel model;
    for (auto _ : state) {
        model.setQuery(catalog.open(ProductCatalog::allProducts()));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

} // namespace

BENCHMARK(BM_AddLine)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScanProductCode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ScanBoxBarcode)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AddLineOnDesk)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AddLineOnDeskPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AddLineUnderDiskLoad)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NameSearchAllRows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RemarkList)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_UnitList)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_DeleteLineRecompute)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Commit20Lines)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_NameSearch)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CodeLookup)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CodeLookupOnDesk)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AllProductsFirstPage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
