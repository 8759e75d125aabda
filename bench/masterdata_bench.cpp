// Master data on the seeded shop (100,000 products in 20 first-level and 224 second-level
// categories, 2,000 customers): a category click to a filled price grid, a keyword click
// to the product list, the customer finder per keystroke, recoding one product and
// deleting the products of a second-level category.
#include "BenchShop.h"

#include "masterdata/Barcode.h"
#include "masterdata/ListFile.h"
#include "masterdata/ListImport.h"
#include "masterdata/PriceEdits.h"
#include "masterdata/ProductCatalog.h"
#include "masterdata/ProductMaintenance.h"
#include "masterdata/SearchKeywords.h"
#include "masterdata/ui/PriceGridModel.h"

#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

// The shop copy plus lists read once in the constructor. It is a process-wide singleton, so
// imports, recodes and deletions made by one benchmark stay for the ones registered after it.
struct Shop : bench::ShopCopy
{
    QStringList level1;      // first-level codes
    // Ordered by product count, largest first. The delete benchmark consumes it from the front, so
    // later benchmarks see fewer categories.
    QStringList level2;      // four-digit codes, largest first
    QStringList keywords;
    // Codes whose id % 97 = 5, at most 2,000. The recode benchmark takes one from the end per
    // iteration, so none is moved twice.
    QStringList recodable;   // codes moved once each

    static Shop& get()
    {
        static Shop shop;
        return shop;
    }

private:
    Shop()
    {
        // The current user's key is made the admin key, so the session acts as the administrator.
        session.CurrentUserKey = QStringLiteral("admin-key");
        session.AdminKey = session.CurrentUserKey;
        QSqlQuery q = db.exec(QStringLiteral("SELECT shouhao FROM spfl ORDER BY shouhao"));
        while (q.next())
            level1 << q.value(0).toString();
        q = db.exec(QStringLiteral("SELECT substr(bianma, 1, 4) AS c FROM pinming GROUP BY c ORDER BY COUNT(*) DESC"));
        while (q.next())
            level2 << q.value(0).toString();
        q = db.exec(QStringLiteral("SELECT guanjian FROM guanjian"));
        while (q.next())
            keywords << q.value(0).toString();
        q = db.exec(QStringLiteral("SELECT bianma FROM pinming WHERE id % 97 = 5 LIMIT 2000"));
        while (q.next())
            recodable << q.value(0).toString();
    }
};

// A second-level (code4) or first-level (two digits) click: the grid's first fetch.
void BM_CategoryClickToGrid(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ProductCatalog catalog(shop.db);
    // Only the sale price column is editable. The edit callback returns no Notice for any edit.
    PriceGridModel model({PriceEdits::SalePrice}, [](qint64, PriceEdits::Column, const QString&) {
        return std::optional<Notice>();
    });
    const bool second = state.range(0) == 2;
    int i = 0;
    for (auto _ : state) {
        // i++ is evaluated once per iteration in either branch. Second-level clicks cycle through
        // the 20 largest code4 categories. First-level clicks cycle through level1 entries 1 to
        // 20, skipping the lowest code at index 0. Both lists need at least that many entries.
        const QString code = second ? shop.level2.at(i++ % 20) : shop.level1.at(1 + i++ % 20);
        model.setQuery(catalog.open(PriceEdits::rowsWithPrefix(code)));
        // Reading the first row's name makes sure the first fetch has really happened before the
        // iteration ends.
        benchmark::DoNotOptimize(model.data(model.index(0, PriceEdits::Name)));
    }
    state.SetLabel(QStringLiteral("first fetch %1 rows").arg(model.rowCount()).toStdString());
}

void BM_KeywordClick(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ProductCatalog catalog(shop.db);
    QSqlQueryModel model;
    int i = 0;
    for (auto _ : state) {
        // Cycles through the keywords in the order the table returned them, one per iteration.
        model.setQuery(catalog.open(ProductCatalog::productsWithKeyword(shop.keywords.at(i++ % shop.keywords.size()))));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

// The finder's list after each keystroke of a typed name.
void BM_CustomerFinderKeystroke(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ProductCatalog catalog(shop.db);
    QSqlQueryModel model;
    const QStringList typed = {QStringLiteral("东"), QStringLiteral("东方"), QStringLiteral("商"), QStringLiteral("公司")};
    int i = 0;
    for (auto _ : state) {
        // A one-character and a two-character query for each of two names, taken in turn.
        model.setQuery(catalog.open(SearchKeywords::customersNamedLike(typed.at(i++ % typed.size()))));
        benchmark::DoNotOptimize(model.rowCount());
    }
}

void BM_RecodeOneProduct(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ProductMaintenance m(shop.db, shop.session);
    for (auto _ : state) {
        // Choosing the code and its target category stays outside the timing.
        state.PauseTiming();
        if (shop.recodable.isEmpty()) {
            state.SkipWithError("no products left");
            break;
        }
        const QString code = shop.recodable.takeLast();
        // The target is picked by how many codes remain. For example, with 1,999 left and 224
        // categories it is index 1999 % 224 = 207. Its first two digits name the first-level
        // category and the next two the second-level one.
        const QString target = shop.level2.at(shop.recodable.size() % shop.level2.size());
        state.ResumeTiming();
        const ActionResult r = m.recode(code, target.left(2), target.mid(2, 2));
        if (!r.done)
            state.SkipWithError(qPrintable(r.notice.text));
    }
}

// The largest second-level categories first: about 450 products each.
void BM_DeleteSecondLevelProducts(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ProductMaintenance m(shop.db, shop.session);
    qint64 deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // takeFirst removes the largest remaining category. Five iterations times three
        // repetitions delete the 15 largest. The extent is counted before the timed delete so the
        // label can report products per category.
        const QString code = shop.level2.takeFirst();
        const auto extent = m.extentOfPrefix(code);
        state.ResumeTiming();
        const ActionResult r = m.deleteWithPrefix(code);
        if (!r.done)
            state.SkipWithError("nothing deleted");
        deleted += extent.count;
    }
    // Averages the deleted products over the iterations. max() keeps the division off zero.
    state.SetLabel(QStringLiteral("%1 products per category").arg(deleted / std::max<qint64>(1, state.iterations())).toStdString());
}

// "保存退出" with one edited cost: the edit and the stock values of every product.
void BM_PriceSave(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const PriceEdits edits(shop.db, shop.session);
    // One existing product whose id ends in 001, edited on every iteration.
    const qint64 id = shop.db.scalar(QStringLiteral("SELECT id FROM pinming WHERE id % 1000 = 1")).toLongLong();
    int i = 0;
    for (auto _ : state) {
        // The cost cycles through 1 to 50, so consecutive saves always write a different value.
        const ActionResult r = edits.save({{id, PriceEdits::PurchasePrice, QString::number(1 + (i++ % 50))}});
        if (!r.done)
            state.SkipWithError(qPrintable(r.notice.text));
    }
}

} // namespace

// "导入商品": a 10,000-product .xlsx read, previewed and imported, new products in the
// shop's own categories with barcodes. Each round brings other names in, so each commits.
void BM_ImportTenThousandProducts(benchmark::State& state)
{
    Shop& shop = Shop::get();
    const ListImport import(shop.db, shop.session);
    QTemporaryDir dir;
    // Static so file names and product names stay new across repetitions. A repeated round would
    // clash with products already imported.
    static int round = 0; // across repetitions too: every round new names
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = dir.filePath(QStringLiteral("list%1.xlsx").arg(round));
        lxw_workbook* book = workbook_new(path.toUtf8().constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
        // The headings the import's heading matcher maps to product fields. Columns 7 and 8 carry
        // the category codes.
        const char* headings[] = {"商品名称", "规格", "单位", "进价", "销售价", "库存数量", "条码", "一级分类", "二级分类"};
        for (int c = 0; c < 9; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), headings[c], nullptr);
        for (int i = 0; i < 10000; ++i) {
            const lxw_row_t r = lxw_row_t(i + 1);
            const QString code4 = shop.level2.at(i % shop.level2.size());
            // "2", the round, then i padded to ten digits: round 0 and i 42 give "200000000042".
            // The check digit is appended below, giving 13 digits for rounds 0 to 9.
            const QString digits = QStringLiteral("2%1%2").arg(round).arg(i, 10, 10, QLatin1Char('0'));
            worksheet_write_string(sheet, r, 0, QStringLiteral("导入商品%1-%2").arg(round).arg(i).toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, r, 1, QStringLiteral("%1g").arg(i % 50).toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, r, 2, "个", nullptr);
            worksheet_write_number(sheet, r, 3, 1.25 + i % 90, nullptr);
            worksheet_write_number(sheet, r, 4, 2.5 + i % 90, nullptr);
            worksheet_write_number(sheet, r, 5, i % 40, nullptr);
            worksheet_write_string(sheet, r, 6, (digits + ::Barcode::checkDigit(digits)).toUtf8().constData(), nullptr);
            // Each product goes into an existing category. The code4 is split into its first-level
            // part (two digits) and its second-level part.
            worksheet_write_string(sheet, r, 7, code4.left(2).toUtf8().constData(), nullptr);
            worksheet_write_string(sheet, r, 8, code4.mid(2).toUtf8().constData(), nullptr);
        }
        workbook_close(book);
        // Advanced before timing resumes, so the next round writes a new file with new names.
        ++round;
        state.ResumeTiming();
        // The timed span: reading the file, taking its product sheet, matching headings,
        // previewing and applying.
        const ListFile file = ListFile::read(path);
        const auto list = ListImport::sheetOf(file, ListImport::Kind::Products, path);
        const auto mapping = ListImport::matchHeadings(list.headings, ListImport::Kind::Products);
        const auto preview = import.preview(ListImport::Kind::Products, list, mapping, {});
        const auto r = import.apply(ListImport::Kind::Products, list, mapping, {});
        // The round counts only if the preview and the import both added all 10,000 rows.
        if (!r.ok || r.added != 10000 || preview.added != 10000)
            state.SkipWithError(qPrintable(r.message + QStringLiteral(" (%1 added)").arg(r.added)));
    }
}

BENCHMARK(BM_ImportTenThousandProducts)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_PriceSave)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CategoryClickToGrid)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_KeywordClick)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_CustomerFinderKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecodeOneProduct)->Unit(benchmark::kMillisecond)->Iterations(100)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_DeleteSecondLevelProducts)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    return bench::benchMain(argc, argv);
}
