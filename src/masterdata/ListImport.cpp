/*
 * Imports lists of products, customers and suppliers from spreadsheet files into the shop's
 * database in two passes over the same rows. fields and matchHeadings tie the file's columns to
 * the fields of a kind, and sheetOf finds the heading row. A Planner loads the stored names,
 * codes, barcodes and categories once, then decides for each row whether it is new, updates a
 * record by name or by code, or is refused, planning new categories and product codes as it goes.
 * preview only returns that plan; apply redoes it inside one write transaction, inserts the
 * planned categories, writes the rows, records stock changes and an audit entry, and commits only
 * at the very end. writeTemplate writes an empty workbook with the headings of a kind.
 */
#include "masterdata/ListImport.h"

#include "common/Decimal.h"
#include "common/Formats.h"
#include "common/Messages.h"
#include "common/Session.h"
#include "common/XlsxBook.h"
#include "datastore/Database.h"
#include "datastore/StockJournal.h"
#include "masterdata/Barcode.h"
#include "masterdata/ProductCatalog.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSqlQuery>

#include <optional>

namespace {

// The stored columns of the fields of customers and suppliers, in the fields' order.
const char* const kPartyColumns[] = {nullptr, "quanming", "lianxiren", "dianhua", "dizhi", "yinhang", "zhanghao",
                                     "shuoming"};

// A heading as written by hand: blanks, a closing colon, a star marking a required column
// and a unit in brackets say nothing about which field it is.
QString headingKey(const QString& heading)
{
    // Opening and closing brackets may be of different styles, so "单价（元)" and "单价【元）" both lose
    // their bracketed part and become "单价".
    static const QRegularExpression bracketed(QStringLiteral("[（(\\[【][^）)\\]】]*[）)\\]】]"));
    QString h = heading;
    h.remove(bracketed);
    QString out;
    // Example: " *商品名称：" keeps only "商品名称", which then matches the field's heading.
    for (const QChar ch : h)
        if (!ch.isSpace() && ch != u'*' && ch != u'＊' && ch != u':' && ch != u'：')
            out += ch;
    // Lower-casing lets Latin headings match whatever case they were typed in.
    return out.toLower();
}

// What a cell holds as a text of the shop: line breaks and other control characters
// become blanks (an address typed with Alt+Enter), blanks around go.
QString cleaned(const QString& cell)
{
    QString out;
    out.reserve(cell.size());
    // A character outside the basic plane is stored as two surrogate halves, and isPrint is false
    // for each half, so they are kept explicitly; otherwise such a character would turn into two
    // blanks.
    for (const QChar ch : cell)
        out += ch.isPrint() || ch.isSurrogate() ? ch : QChar(u' ');
    // Trimming after the replacement also drops blanks that came from line breaks at either end.
    return out.trimmed();
}

// A price or a quantity as spreadsheets show it: "¥1,234.50" or "12元" is 1234.50 and 12.
QString numberCell(const QString& text)
{
    QString t = text;
    // Both the half-width and the full-width yuan sign are removed, as well as the character 元.
    t.remove(QChar(u'¥')).remove(QChar(u'￥')).remove(QChar(u'元'));
    // A comma is removed only between a digit and three more digits: "1,234.50" becomes "1234.50",
    // while "1,5" is left alone. A leading minus stays, so the plan can still refuse a negative
    // number.
    static const QRegularExpression thousands(QStringLiteral("(?<=\\d),(?=\\d{3})"));
    t.remove(thousands);
    return t.trimmed();
}

// "12、文具" → ("12", "文具"); "文具" → ("", "文具"); "12" → ("12", "").
std::pair<QString, QString> splitEntry(const QString& text)
{
    // One or two digits, then one separator (、, a point, a comma, a dash or a blank), then the
    // name. Example: "3.文具" gives ("03", "文具").
    static const QRegularExpression entry(QStringLiteral("^([0-9]{1,2})\\s*[、.．,，\\-\\s]\\s*(.+)$"));
    static const QRegularExpression code(QStringLiteral("^[0-9]{1,2}$"));
    const auto m = entry.match(text);
    if (m.hasMatch())
        return {m.captured(1).rightJustified(2, QLatin1Char('0')), m.captured(2).trimmed()};
    // A cell of digits alone is only a code. A name-less category cannot be created from it, but
    // an existing one can be found by it.
    if (code.match(text).hasMatch())
        return {text.rightJustified(2, QLatin1Char('0')), QString()};
    // Anything else is taken as a name with no code, including "123", which has three digits.
    return {QString(), text};
}

// One stored or planned category of a level, as the pair of a two-digit code and a name.
struct Category
{
    QString code; // two digits
    QString name; // what follows "、"
    // True for a category this import creates; such a category is not in the database until apply
    // inserts it.
    bool planned = false;
};

// The categories of one level as the import sees them, new ones added as they are planned.
struct Level
{
    // Kept in the order read, so find returns the first match in that order.
    QList<Category> list;

    // With a code in the cell, the code must match, and the name must match too when the cell
    // gives one. Without a code, the name alone must match. Example: "12" finds code 12 whatever
    // its name, and "12、茶" does not find "12、文具".
    const Category* find(const QString& cell) const
    {
        const auto [code, name] = splitEntry(cell);
        for (const Category& c : list)
            if ((!code.isEmpty() && c.code == code && (name.isEmpty() || c.name == name))
                || (code.isEmpty() && c.name == name))
                return &c;
        return nullptr;
    }
    bool codeTaken(const QString& code) const
    {
        return std::any_of(list.begin(), list.end(), [&](const Category& c) { return c.code == code; });
    }
    // The code a new category of this level gets: the one the cell names when free, else
    // the highest + 1 (first levels from 10), else the lowest free one.
    QString freeCode(const QString& wanted, int lowest) const
    {
        // A wanted code below the level's lowest is ignored. For example, "5、饮料" on the first
        // level does not get 05, because first-level codes start at 10.
        if (!wanted.isEmpty() && wanted.toInt() >= lowest && !codeTaken(wanted))
            return wanted;
        // Starting one below the lowest makes an empty level hand out the lowest code: "10" on the
        // first level and "01" on a second level.
        int highest = lowest - 1;
        for (const Category& c : list)
            highest = std::max(highest, c.code.toInt());
        // Example: with codes 10 and 12 taken, the next code is "13". A gap such as 11 is used
        // only once 99 is taken.
        if (highest < 99)
            return QStringLiteral("%1").arg(highest + 1, 2, 10, QLatin1Char('0'));
        // Once 99 is taken, the lowest unused code from the level's lowest upward is given.
        for (int n = lowest; n <= 99; ++n) {
            const QString code = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            if (!codeTaken(code))
                return code;
        }
        // An empty code means every code from the lowest to 99 is taken; the callers refuse the
        // row.
        return {};
    }
};

// A stored entry such as "12、文具" splits into code "12" and name "文具". Without the 、, the first two
// characters are the code and the rest is the name.
Category categoryOf(const QString& entry)
{
    const QString t = entry.trimmed();
    const qsizetype sep = t.indexOf(QStringLiteral("、"));
    return {t.left(2), sep >= 0 ? t.mid(sep + 1).trimmed() : t.mid(2).trimmed(), false};
}

// A stored record as the plan needs it. Only products fill code, stock and cost.
struct Known
{
    qint64 id = 0;
    QString name;
    QString code;
    Decimal stock;
    Decimal cost;
};

// Everything a plan looks up, read once: a 10,000-row list asks for each row.
struct Lookups
{
    // Holds the first record read for each name; load reads them in id order, so on a duplicate
    // name the oldest record is kept.
    QHash<QString, Known> byName;
    QHash<QString, Known> byCode;
    Level level1;
    QHash<QString, Level> level2; // by first-level code
    // Kept up to date by nextCode, so later new rows continue after the codes planned for earlier
    // rows.
    QHash<QString, qint64> lastSerial; // highest code per four-digit category, planned ones too
    // Barcodes of products and of packs. A barcode in the file that is not here can only clash
    // with another row of the same file.
    QSet<QString> barcodes;            // the stored ones: only these can be another's
};

// mapping holds a field index for each column, so this returns the first column mapped to the
// field, or -1 when no column is.
int fieldOf(const QList<int>& mapping, int field)
{
    return int(mapping.indexOf(field));
}

} // namespace

// ---- fields and headings ------------------------------------------------------------------

QList<ListImport::Field> ListImport::fields(Kind kind)
{
    // Only the heading goes through tr; synonyms are compared as written. number marks the columns
    // that numberCell cleans and that plan checks as numbers.
    const auto f = [](const char* heading, std::initializer_list<const char*> synonyms, bool number = false) {
        Field out{tr(heading), {}, number};
        for (const char* s : synonyms)
            out.synonyms << QString::fromUtf8(s);
        return out;
    };
    // These follow the short name and the full name, so a party field's index matches its entry in
    // kPartyColumns.
    const QList<Field> party{
        f("联系人", {"联系人姓名", "负责人"}),
        f("电话", {"联系电话", "电话号码", "手机", "手机号", "手机号码", "联系方式"}),
        f("地址", {"详细地址", "联系地址", "收货地址", "单位地址", "公司地址"}),
        f("开户银行", {"银行", "开户行"}),
        f("银行账号", {"账号", "帐号", "银行帐号", "银行卡号"}),
        f("说明", {"备注", "备注说明"}),
    };
    switch (kind) {
    case Kind::Products:
        // The code indexes this list by ListImport's field constants and packField, so entries
        // must stay in the order of those constants.
        return {
            f("商品编号", {"编号", "商品代码", "代码", "编码", "商品编码", "货号"}),
            f("商品名称", {"名称", "品名", "商品名", "商品", "名称及规格", "商品名称及规格", "名称规格", "品名规格"}),
            f("规格", {"规格型号", "型号"}),
            f("单位", {"计量单位"}),
            f("进价", {"进货价", "进货单价", "成本价", "成本", "采购价", "库存均价", "成本均价", "均价"}, true),
            f("销售价", {"售价", "零售价", "销售单价", "零售单价"}, true),
            f("批发价", {"批发单价"}, true),
            f("库存数量", {"库存", "数量", "库存量", "期初库存", "现存数量", "存货数量"}, true),
            f("条码", {"条形码", "商品条码", "国际条码"}),
            f("一级分类", {"大类", "分类", "商品分类", "类别"}),
            f("二级分类", {"小类", "子分类", "子类别"}),
            f("包装1", {"包装1名称", "包装单位1"}),
            f("包装1换算", {"包装1换算数", "包装1数量"}, true),
            f("包装1条码", {}),
            f("包装1零售价", {"包装1销售价"}, true),
            f("包装1批发价", {}, true),
            f("包装2", {"包装2名称", "包装单位2"}),
            f("包装2换算", {"包装2换算数", "包装2数量"}, true),
            f("包装2条码", {}),
            f("包装2零售价", {"包装2销售价"}, true),
            f("包装2批发价", {}, true),
        };
    case Kind::Customers:
        return QList<Field>{f("客户名称", {"客户", "客户简称", "简称", "简名", "客户简名", "名称", "客户名"}),
                            f("全称", {"单位全名", "全名", "客户全称", "单位名称", "公司名称", "单位全称"})}
               + party;
    case Kind::Suppliers:
        return QList<Field>{f("简称", {"简名", "供货单位", "供货商", "供应商", "供应商名称", "供货单位简称", "供货商名称",
                                       "名称"}),
                            f("全称", {"单位全名", "全名", "供应商全称", "单位名称", "公司名称", "单位全称"})}
               + party;
    }
    // Reached only for a value outside the three kinds; no field means no column can be matched.
    return {};
}

QString ListImport::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Products: return tr("商品");
    case Kind::Customers: return tr("客户");
    case Kind::Suppliers: return tr("供货商");
    }
    return {};
}

QString ListImport::verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::New: return tr("新增");
    case Verdict::UpdateByName: return tr("按名称更新");
    case Verdict::UpdateByCode: return tr("按编号更新");
    case Verdict::Refused: return tr("不导入");
    }
    return {};
}

QList<int> ListImport::matchHeadings(const QStringList& headings, Kind kind)
{
    const QList<Field> all = fields(kind);
    // The result has one entry per column: the field the column holds, or -1.
    QList<int> mapping(headings.size(), -1);
    // Each field is given to at most one column, the leftmost one whose heading names it. Example:
    // with columns "编号" and "商品编号", the first one gets the product code and the second stays
    // unmapped.
    QList<bool> taken(all.size(), false);
    for (int col = 0; col < headings.size(); ++col) {
        const QString key = headingKey(headings[col]);
        // A blank heading, or one that is only a star or brackets, leaves its column unmapped.
        if (key.isEmpty())
            continue;
        for (int f = 0; f < all.size(); ++f) {
            if (taken[f])
                continue;
            // The field's own heading and its synonyms pass through headingKey too, so blanks,
            // stars and colons are ignored on both sides.
            bool named = headingKey(all[f].heading) == key;
            for (const QString& s : all[f].synonyms)
                named = named || headingKey(s) == key;
            if (named) {
                mapping[col] = f;
                taken[f] = true;
                break;
            }
        }
    }
    return mapping;
}

ListImport::Sheet ListImport::sheetOf(const ListFile& file, Kind kind, const QString& fileName)
{
    Sheet s;
    s.fileName = fileName;
    // An empty file gives a sheet with no headings and no rows.
    if (file.rows.isEmpty())
        return s;
    qsizetype heading = 0;
    // Titles or notes above the headings are skipped: the first of up to ten rows in which any
    // cell names a field is the heading row. If no such row is found, the first row is the
    // heading.
    for (qsizetype i = 0; i < std::min<qsizetype>(10, file.rows.size()); ++i) {
        const QList<int> m = matchHeadings(file.rows[i].cells, kind);
        if (std::any_of(m.begin(), m.end(), [](int f) { return f >= 0; })) {
            heading = i;
            break;
        }
    }
    s.headings = file.rows[heading].cells;
    // Rows above the heading row are not imported; each remaining row keeps its line in the file.
    s.rows = file.rows.mid(heading + 1);
    return s;
}

// ---- the plan -----------------------------------------------------------------------------

ListImport::ListImport(const Database& db, const Session& session) : m_db(db), m_session(session) {}

namespace {

// The state of planning one import. A Planner is filled by load and changed by planning, which
// adds categories and advances serials, so each plan uses a fresh Planner.
struct Planner
{
    Q_DECLARE_TR_FUNCTIONS(ListImport)

public:
    const Database& db;
    ListImport::Kind kind;
    const QList<ListImport::Field> fields;
    // Filled by load. categoryFor adds planned categories to it and nextCode caches serials in it.
    Lookups look;
    // Planned new categories, in the order they are made: (first-level code, entry) with an
    // empty first-level code for a first-level one.
    QList<std::pair<QString, QString>> newCategories;

    // fields is fixed at construction, so plan, packsOf and categoryFor all index the same list.
    Planner(const Database& d, ListImport::Kind k) : db(d), kind(k), fields(ListImport::fields(k)) {}

    void load()
    {
        if (kind == ListImport::Kind::Products) {
            // Reading in id order and inserting only absent keys makes the oldest product win on a
            // duplicate name or code.
            db.forEachRow(QStringLiteral("SELECT id, pinming, bianma, shuliang, jinhuojia FROM pinming ORDER BY id"), {},
                          [&](const QSqlQuery& q) {
                              Known k{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString().trimmed(),
                                      Decimal::fromVariant(q.value(3)), Decimal::fromVariant(q.value(4))};
                              if (!look.byName.contains(k.name))
                                  look.byName.insert(k.name, k);
                              // Products without a code cannot be matched by code.
                              if (!k.code.isEmpty() && !look.byCode.contains(k.code))
                                  look.byCode.insert(k.code, k);
                              return true;
                          });
            // A pack's barcode is as taken as a product's.
            for (const char* sql : {"SELECT tiaoma FROM pinming WHERE tiaoma <> ''",
                                    "SELECT tiaoma FROM baozhuang WHERE tiaoma <> ''"})
                db.forEachRow(QString::fromLatin1(sql), {}, [&](const QSqlQuery& q) {
                    look.barcodes.insert(q.value(0).toString());
                    return true;
                });
            // First-level entries are read in the order of their code column.
            db.forEachRow(QStringLiteral("SELECT shangpinfenlei FROM spfl ORDER BY shouhao"), {}, [&](const QSqlQuery& q) {
                look.level1.list << categoryOf(q.value(0).toString());
                return true;
            });
            db.forEachRow(QStringLiteral("SELECT yijihao, erjifenlei FROM spfl2 ORDER BY yijihao, erjifenlei"), {},
                          [&](const QSqlQuery& q) {
                              // The first-level code is trimmed so it matches the codes that
                              // categoryOf takes from first-level entries.
                              look.level2[q.value(0).toString().trimmed()].list << categoryOf(q.value(1).toString());
                              return true;
                          });
            return;
        }
        // For customers and suppliers only the id and the short name are loaded: these rows are
        // matched by name only.
        const QString sql = kind == ListImport::Kind::Customers
                                ? QStringLiteral("SELECT id, kehu FROM kehu ORDER BY id")
                                : QStringLiteral("SELECT id, jianming FROM gonghuodanwei ORDER BY id");
        db.forEachRow(sql, {}, [&](const QSqlQuery& q) {
            const QString name = q.value(1).toString();
            if (!look.byName.contains(name))
                look.byName.insert(name, Known{q.value(0).toLongLong(), name, {}, {}, {}});
            return true;
        });
    }

    // The four-digit category of a new product, planning the categories it needs; empty
    // with the reason when there is none.
    QString categoryFor(const QString& first, const QString& second, bool create, QString* reason,
                        QStringList* unknown)
    {
        if (first.isEmpty() && second.isEmpty())
            return ProductCatalog::handTypedCategory(); // as a product typed on the desk
        // A single level is refused here; when the file has only one category column, plan calls
        // categoryFromOne instead.
        if (first.isEmpty() || second.isEmpty()) {
            *reason = first.isEmpty() ? tr("有二级分类，没有一级分类") : tr("有一级分类，没有二级分类");
            return {};
        }
        const Category* one = look.level1.find(first);
        // The second level is looked up only under the found first level, so the same second-level
        // name under another first level does not count.
        const Category* two = one ? look.level2[one->code].find(second) : nullptr;
        // Example: first level 12 and second level 03 give category "1203".
        if (one && two)
            return one->code + two->code;
        // The pair is listed as unknown even when it is then planned, so the preview shows which
        // categories the import will create.
        const QString said = first + QStringLiteral(" / ") + second;
        if (!unknown->contains(said))
            *unknown << said;
        if (!create) {
            *reason = one ? tr("一级分类“%1”下没有二级分类“%2”").arg(first, second) : tr("没有一级分类“%1”").arg(first);
            return {};
        }
        // An existing first level is reused; only the second level is then planned.
        QString level1Code = one ? one->code : QString();
        if (!one) {
            const auto [wanted, name] = splitEntry(first);
            // A first-level category needs a name; a cell with only a code cannot create one.
            if (name.isEmpty()) {
                *reason = tr("没有一级分类“%1”，只有代号建立不了分类").arg(first);
                return {};
            }
            level1Code = look.level1.freeCode(wanted, 10);
            if (level1Code.isEmpty()) {
                *reason = level1FullText();
                return {};
            }
            // Adding the planned category to the list lets later rows that name it find it instead
            // of planning it again.
            look.level1.list << Category{level1Code, name, true};
            // Example entry: ("", "13、饮料"). apply later inserts the entry text, with its first two
            // characters as the code.
            newCategories.append({QString(), level1Code + tr("、") + name});
        }
        // operator[] makes an empty level for a new first-level code, so its first second-level
        // category gets "01".
        Level& level = look.level2[level1Code];
        const auto [wanted, name] = splitEntry(second);
        if (name.isEmpty()) {
            *reason = tr("一级分类“%1”下没有二级分类“%2”，只有代号建立不了分类").arg(first, second);
            return {};
        }
        const QString code = level.freeCode(wanted, 1);
        if (code.isEmpty()) {
            *reason = tr("每一个一级分类下边只能分99个二级分类，“%1”下已经没有空余的代号。").arg(level1Code);
            return {};
        }
        level.list << Category{code, name, true};
        newCategories.append({level1Code, code + tr("、") + name});
        // Example: a new first level 13 and its first second level 01 give "1301".
        return level1Code + code;
    }
    static QString level1FullText() { return tr("一级分类代号10到99已经全部用完，不能再增加一级分类。"); }

    // The four-digit category a cell of the file's only category column names: the one
    // second-level category it is the name of, or the only one under the first-level
    // category it names. Missing ones are planned when the options say to create them.
    QString categoryFromOne(const QString& cell, const ListImport::Options& options, QString* reason, QStringList* unknown)
    {
        if (cell.isEmpty())
            return ProductCatalog::handTypedCategory();
        QStringList found;
        const auto add = [&](const QString& category) {
            if (!found.contains(category))
                found << category;
        };
        // A cell naming a first-level category stands for each of its second-level categories, so
        // it is usable only when that category has exactly one.
        if (const Category* one = look.level1.find(cell))
            for (const Category& two : look.level2.value(one->code).list)
                add(one->code + two.code);
        // The cell is also tried as a second-level entry under every first level. The hash is
        // walked in no fixed order, which is why the matches are sorted before they are listed.
        for (auto it = look.level2.cbegin(); it != look.level2.cend(); ++it)
            if (const Category* two = it->find(cell))
                add(it.key() + two->code);
        // Exactly one match, from either search, decides the category.
        if (found.size() == 1)
            return found.first();
        if (found.size() > 1) {
            std::sort(found.begin(), found.end());
            *reason = tr("分类“%1”对得上店里不止一个分类（%2），请写明一级分类和二级分类").arg(cell, found.join(tr("、")));
            return {};
        }
        if (!unknown->contains(cell))
            *unknown << cell;
        // Without permission to create categories, an unknown category refuses the row.
        if (!options.createCategories) {
            *reason = tr("没有分类“%1”").arg(cell);
            return {};
        }
        // A throwaway list, so categoryFor does not also list the "first / second" pair.
        QStringList said; // the cell is listed above as it is written
        // The new second level is named by the cell, under the first level chosen in the options,
        // or else under a first level of the same name. Example: "文具" with no choice plans a first
        // level "文具" and a second level "01、文具" under it.
        return categoryFor(options.newCategoriesUnder.isEmpty() ? cell : options.newCategoriesUnder, cell, true, reason,
                           &said);
    }

    // The product's packs with those the row gives: a pack the product has by that name takes
    // the cells that hold something, a new one is added. nullopt when the row gives none,
    // and the reason when one cannot be stored.
    std::optional<QList<PackUnit>> packsOf(const ListImport::RowPlan& r, const Known* known,
                                           QHash<QString, int>& barcodesSeen, QString* reason) const
    {
        // Starts blank. For a stored product it is replaced below, so PackUnits' check sees the
        // stored product with the row's unit and barcode laid over it.
        Product product;
        QList<PackUnit> packs;
        QStringList named;
        QStringList barcodes;
        for (int pack = 0; pack < ListImport::kPacksPerRow; ++pack) {
            const auto value = [&](ListImport::PackPart part) { return r.values[ListImport::packField(pack, part)]; };
            const auto heading = [&](ListImport::PackPart part) {
                return fields[ListImport::packField(pack, part)].heading;
            };
            // A pack whose cells are all blank is skipped, so a file may fill only the first pack.
            bool any = false;
            for (int part = 0; part < ListImport::PackParts; ++part)
                any = any || !value(ListImport::PackPart(part)).isEmpty();
            if (!any)
                continue;
            const QString name = value(ListImport::PackName);
            if (name.isEmpty()) {
                *reason = tr("有包装的换算、条码或价格，没有%1（包装的名称）").arg(heading(ListImport::PackName));
                return std::nullopt;
            }
            // Two packs of one row with the same name would both change the same stored pack.
            if (named.contains(name)) {
                *reason = tr("包装单位“%1”重复了。").arg(name);
                return std::nullopt;
            }
            // Loaded once, at the first named pack, only for a product that is already stored, so
            // the row's packs merge into that product's stored packs.
            if (named.isEmpty() && known) {
                product = ProductCatalog(db).byId(known->id).value_or(Product{});
                packs = PackUnits(db).of(known->id);
            }
            named << name;
            // A pack is matched to a stored pack by name. A name not found adds a new pack.
            auto same = std::find_if(packs.begin(), packs.end(), [&](const PackUnit& o) { return o.name == name; });
            const QString factor = value(ListImport::PackFactor);
            // A new pack always needs a valid factor; a stored pack with a blank factor cell keeps
            // its factor.
            if (same == packs.end() || !factor.isEmpty()) {
                if (const auto bad = PackUnits::factorProblem(factor)) {
                    *reason = heading(ListImport::PackFactor) + tr("：") + *bad;
                    return std::nullopt;
                }
            }
            if (same == packs.end()) {
                packs << PackUnit{};
                same = packs.end() - 1;
                same->name = name;
            }
            // Reached only after factorProblem has accepted the factor text, so parse is taken to
            // succeed.
            if (!factor.isEmpty())
                same->factor = *Decimal::parse(factor);
            // The price columns were already checked as numbers in plan; a blank cell keeps the
            // stored price.
            if (!value(ListImport::PackRetail).isEmpty())
                same->retailPrice = Decimal::parse(value(ListImport::PackRetail));
            if (!value(ListImport::PackWholesale).isEmpty())
                same->wholesalePrice = Decimal::parse(value(ListImport::PackWholesale));
            const QString barcode = value(ListImport::PackBarcode);
            if (!barcode.isEmpty()) {
                // The checked code, not the text as typed, is stored and compared.
                const ::Barcode::Checked checked = ::Barcode::check(barcode);
                if (!checked.ok()) {
                    *reason = heading(ListImport::PackBarcode) + tr("：") + checked.refusal;
                    return std::nullopt;
                }
                // The row's own product barcode is told by the pack check below, in its words.
                if (barcodesSeen.contains(checked.code) && barcodesSeen.value(checked.code) != r.line) {
                    *reason = tr("%1与第 %2 行的条码重复").arg(heading(ListImport::PackBarcode)).arg(barcodesSeen.value(checked.code));
                    return std::nullopt;
                }
                same->barcode = checked.code;
                barcodes << checked.code;
            }
        }
        // No pack given: nullopt with no reason, so the caller leaves the product's packs
        // unchanged.
        if (named.isEmpty())
            return std::nullopt;
        if (!r.values[ListImport::Unit].isEmpty())
            product.unit = r.values[ListImport::Unit];
        if (!r.values[ListImport::Barcode].isEmpty())
            product.barcode = r.values[ListImport::Barcode];
        // The product and all its packs are checked together, so a clash between packs, or with
        // the product's own barcode, refuses the row.
        if (const auto bad = PackUnits(db).problem(product, packs)) {
            *reason = *bad;
            return std::nullopt;
        }
        // Recorded only after the whole row passes, so a refused row's pack barcodes do not block
        // later rows.
        for (const QString& barcode : std::as_const(barcodes))
            barcodesSeen.insert(barcode, r.line);
        return packs;
    }

    QString nextCode(const QString& category, QString* reason)
    {
        // Each four-digit category is looked up in the database once, the first time a new product
        // needs a code in it.
        auto it = look.lastSerial.find(category);
        if (it == look.lastSerial.end()) {
            // The range and the prefix test together limit the maximum to codes of this category.
            // Example: for "1203" only codes from 12030000 to 12039999 are considered.
            const QString top = db.scalar(QStringLiteral("SELECT MAX(bianma) FROM pinming WHERE bianma >= ? AND bianma <= ? "
                                                         "AND substr(bianma, 1, 4) = ?"),
                                          {category + QStringLiteral("0000"), category + QStringLiteral("9999"), category})
                                    .toString()
                                    .trimmed();
            // The base is the category followed by 0000, so the first product of an empty category
            // gets 12030001.
            qint64 last = val(category + QStringLiteral("0000")).toInt64();
            if (!top.isEmpty())
                last = std::max(last, val(top).toInt64());
            it = look.lastSerial.insert(category, last);
        }
        const qint64 next = *it + 1;
        // Example: after 12039999 the next value is 12040000, whose last four digits are 0000, so
        // the category's serials are used up.
        if (next % 10000 == 0) {
            *reason = tr("商品归类“%1”的9999个编号已经用完，新商品请放到别的二级分类。").arg(category);
            return {};
        }
        *it = next;
        return formatCode(next);
    }

    ListImport::Preview plan(const ListImport::Sheet& sheet, const QList<int>& mapping, const ListImport::Options& options)
    {
        ListImport::Preview p;
        const bool products = kind == ListImport::Kind::Products;
        // For customers and suppliers the short name is field 0.
        const int nameField = products ? ListImport::Name : 0;
        // Without a name column nothing can be matched, so the whole plan is refused before
        // anything is loaded.
        if (fieldOf(mapping, nameField) < 0) {
            p.refusal = tr("请给“%1”选一列：没有名称的行导入不了。").arg(fields[nameField].heading);
            return p;
        }
        load();
        const int level1Column = fieldOf(mapping, ListImport::Level1);
        const int level2Column = fieldOf(mapping, ListImport::Level2);
        // True when exactly one of the two category columns is mapped; such a column is read with
        // categoryFromOne.
        p.oneCategoryColumn = products && (level1Column >= 0) != (level2Column >= 0);
        // The existing first-level entries are listed so a first level can be chosen for the new
        // categories.
        if (p.oneCategoryColumn)
            for (const Category& c : look.level1.list)
                p.level1Entries << c.code + tr("、") + c.name;
        // Both hashes map a value to the first line that used it, for the messages about
        // duplicates.
        QHash<QString, int> namesSeen;
        QHash<QString, int> barcodesSeen;
        for (const ListFile::Row& row : sheet.rows) {
            ListImport::RowPlan r;
            r.line = row.line;
            QStringList notes;
            const auto refuse = [&](const QString& why) {
                r.verdict = ListImport::Verdict::Refused;
                r.reason = why;
            };
            r.values.resize(fields.size());
            QStringList written(fields.size()); // numbers as the file has them, for the messages
            QString invalid;
            // An unmapped column, or a row shorter than the headings, gives an empty value.
            for (int f = 0; f < fields.size(); ++f) {
                const int col = fieldOf(mapping, f);
                const QString raw = col >= 0 && col < row.cells.size() ? row.cells[col] : QString();
                // If several cells are invalid, the heading of the last one is named.
                if (!Messages::isValidText(raw))
                    invalid = fields[f].heading;
                QString v = cleaned(raw);
                written[f] = v;
                // Number fields are never cut short. Text fields other than the name are cut to
                // kMaxText with a note; a name that is too long is refused instead.
                if (fields[f].number) {
                    v = numberCell(v);
                } else if (f != nameField && v.size() > ListImport::kMaxText) {
                    notes << tr("%1太长（%2 个字），只取前 %3 个字").arg(fields[f].heading).arg(v.size()).arg(ListImport::kMaxText);
                    v.truncate(ListImport::kMaxText);
                }
                r.values[f] = v;
            }
            // Notes become the reason only on rows that are not refused, so a refusal's reason is
            // not overwritten.
            const auto finish = [&] {
                if (r.verdict != ListImport::Verdict::Refused)
                    r.reason = notes.join(tr("；"));
                p.rows << r;
            };
            QString name = r.values[nameField];
            const qsizetype nameAlone = name.size();
            // The spec is appended unless the name already contains it. Example: "铅笔" with spec
            // "2B" becomes "铅笔 2B", while "铅笔2B" with spec "2B" stays as it is.
            if (products && !r.values[ListImport::Spec].isEmpty() && !name.isEmpty()
                && !name.contains(r.values[ListImport::Spec]))
                name += QLatin1Char(' ') + r.values[ListImport::Spec];
            r.values[nameField] = name;
            // The checks run in order and the first failure gives the reason. Duplicate names are
            // checked on the name after the spec is joined.
            if (!invalid.isEmpty()) {
                refuse(tr("%1里有残缺的文字（半个字符）").arg(invalid));
            } else if (name.isEmpty()) {
                refuse(tr("没有%1").arg(fields[nameField].heading));
            } else if (nameAlone > ListImport::kMaxName) {
                refuse(tr("%1太长（%2 个字），最多 %3 个字").arg(fields[nameField].heading).arg(nameAlone).arg(ListImport::kMaxName));
            } else if (name.size() > ListImport::kMaxName) {
                // 规格 is joined to the name, so it is the 规格 that makes the name too long.
                refuse(tr("%1太长（%2 个字）：%1接在%3后面，合起来最多 %4 个字")
                           .arg(fields[ListImport::Spec].heading)
                           .arg(written[ListImport::Spec].size())
                           .arg(fields[nameField].heading)
                           .arg(ListImport::kMaxName));
            } else if (namesSeen.contains(name)) {
                refuse(tr("名称与第 %1 行重复").arg(namesSeen.value(name)));
            }
            // A row refused so far goes no further, and its name is not recorded, so a later row
            // of the same name is not called a duplicate of it.
            if (r.verdict == ListImport::Verdict::Refused && !r.reason.isEmpty()) {
                finish();
                continue;
            }
            namesSeen.insert(name, row.line);
            // Stops at the first number that is refused.
            for (int f = 0; f < fields.size() && r.reason.isEmpty(); ++f) {
                const QString& v = r.values[f];
                if (!fields[f].number || v.isEmpty())
                    continue;
                // A leading minus refuses the row before the number is checked, so "-3" gets the
                // message about negatives.
                if (v.startsWith(QLatin1Char('-'))) {
                    refuse(tr("%1不能是负数（%2）").arg(fields[f].heading, Messages::shortened(written[f], 20)));
                    continue;
                }
                // Only the stock column is checked as a quantity; prices and pack numbers are
                // checked as plain numbers.
                const auto kindOf = f == ListImport::Stock ? Messages::NumberKind::Quantity : Messages::NumberKind::Plain;
                if (const auto problem = Messages::numberProblem(v, kindOf))
                    refuse(tr("%1“%2”不是数字：%3").arg(fields[f].heading, Messages::shortened(written[f], 20), *problem));
            }
            if (!r.reason.isEmpty()) {
                finish();
                continue;
            }

            const Known* known = nullptr;
            if (products) {
                const QString code = r.values[ListImport::Code];
                const auto codeHit = code.isEmpty() ? look.byCode.cend() : look.byCode.constFind(code);
                const Known* byCode = codeHit == look.byCode.cend() ? nullptr : &*codeHit;
                // A code the shop has decides the product, but only if its name equals the row's
                // name, spec included.
                if (byCode) {
                    if (byCode->name != name) {
                        refuse(tr("编号“%1”是商品“%2”，与这一行的名称不同").arg(code, Messages::shortened(byCode->name)));
                        finish();
                        continue;
                    }
                    known = byCode;
                    r.verdict = ListImport::Verdict::UpdateByCode;
                } else if (const auto hit = look.byName.constFind(name); hit != look.byName.cend()) {
                    known = &*hit;
                    r.verdict = ListImport::Verdict::UpdateByName;
                    if (!code.isEmpty())
                        notes << tr("编号“%1”没有用上：商品的编号仍是 %2").arg(code, known->code);
                } else {
                    r.verdict = ListImport::Verdict::New;
                    if (!code.isEmpty())
                        notes << tr("编号“%1”没有用上：新商品按分类给编号").arg(code);
                }
                const QString barcode = r.values[ListImport::Barcode];
                if (!barcode.isEmpty()) {
                    // Asking the database about each of 10,000 barcodes costs more than the
                    // rest of the plan; only one the shop already has can be another's.
                    const ::Barcode::Checked checked = ::Barcode::check(barcode);
                    // A barcode's format is always checked. The database is asked only when the
                    // code appears among stored barcodes or stored product codes, because only
                    // then can it belong to another product.
                    const auto problem =
                        !checked.ok() ? std::optional<QString>(checked.refusal)
                        : look.barcodes.contains(checked.code) || look.byCode.contains(checked.code)
                            ? ::Barcode::storeProblem(db, barcode, known ? known->id : 0)
                            : std::nullopt;
                    if (problem) {
                        refuse(*problem);
                    } else if (barcodesSeen.contains(barcode)) {
                        refuse(tr("条码与第 %1 行重复").arg(barcodesSeen.value(barcode)));
                    } else {
                        barcodesSeen.insert(barcode, row.line);
                        // The value is replaced by the checked code, which is what apply writes.
                        r.values[ListImport::Barcode] = ::Barcode::check(barcode).code;
                    }
                }
                if (r.verdict != ListImport::Verdict::Refused) {
                    QString why;
                    // Packs are planned only for rows not yet refused; a refused row's barcodes
                    // stay out of barcodesSeen.
                    r.packs = packsOf(r, known, barcodesSeen, &why);
                    if (!why.isEmpty())
                        refuse(why);
                }
                // A row refused for its barcode or its packs is no longer New, so it gets no
                // category and takes no code.
                if (r.verdict == ListImport::Verdict::New) {
                    QString why;
                    const QString category =
                        p.oneCategoryColumn
                            ? categoryFromOne(r.values[level1Column >= 0 ? ListImport::Level1 : ListImport::Level2], options,
                                              &why, &p.unknownCategories)
                            : categoryFor(r.values[ListImport::Level1], r.values[ListImport::Level2],
                                          options.createCategories, &why, &p.unknownCategories);
                    if (!category.isEmpty())
                        r.code = nextCode(category, &why);
                    // An empty code comes either from the category or from nextCode, and why holds
                    // the reason from whichever failed.
                    if (r.code.isEmpty())
                        refuse(why);
                } else if (known) {
                    // An updated product keeps its stored code.
                    r.code = known->code;
                }
            } else if (const auto hit = look.byName.constFind(name); hit != look.byName.cend()) {
                known = &*hit;
                r.verdict = ListImport::Verdict::UpdateByName;
            } else {
                r.verdict = ListImport::Verdict::New;
            }
            // Only rows that will be written carry the stored id.
            if (known && r.verdict != ListImport::Verdict::Refused)
                r.id = known->id;
            finish();
        }
        // Counted after the loop, from the final verdicts, so the counts always agree with the
        // rows.
        for (const ListImport::RowPlan& r : p.rows) {
            if (r.verdict == ListImport::Verdict::Refused)
                ++p.refused;
            else if (r.verdict == ListImport::Verdict::New)
                ++p.added;
            else
                ++p.updated;
        }
        return p;
    }
};

} // namespace

ListImport::Preview ListImport::preview(Kind kind, const Sheet& sheet, const QList<int>& mapping,
                                        const Options& options) const
{
    // A fresh Planner each time, so a preview writes nothing and its planned categories and codes
    // exist only in the returned plan.
    Planner planner(m_db, kind);
    return planner.plan(sheet, mapping, options);
}

// ---- writing ------------------------------------------------------------------------------

ListImport::Result ListImport::apply(Kind kind, const Sheet& sheet, const QList<int>& mapping, const Options& options,
                                     const Progress& progress) const
{
    Result result;
    // Only an administrator may import; the refusal message is returned before anything is read.
    if (const auto refusal = Messages::administratorOnly(m_session)) {
        result.message = *refusal;
        return result;
    }
    // Returning before commit leaves no data imported, which is what the message says.
    const auto cancelled = [&] {
        result.cancelled = true;
        result.message = tr("导入已取消，没有导入任何数据。");
        return result;
    };
    try {
        // The plan is redone inside the transaction, so the codes and categories it gives fit the
        // data being written, even if it changed since the preview.
        WriteTransaction tx(m_db);
        Planner planner(m_db, kind);
        const Preview plan = planner.plan(sheet, mapping, options);
        if (!plan.refusal.isEmpty()) {
            result.message = plan.refusal;
            return result;
        }
        // A file with only refused rows writes nothing and writes no audit entry.
        if (plan.added + plan.updated == 0) {
            result.message = tr("文件里没有可以导入的行。");
            return result;
        }
        const qint64 total = plan.rows.size();
        // The callback gets the row count once before any writing, so it can be cancelled early.
        if (progress && !progress(0, total))
            return cancelled();
        // Planned categories are inserted before the rows, in the order planned, so each first
        // level exists before its second levels are inserted.
        for (const auto& [level1, entry] : planner.newCategories) {
            if (level1.isEmpty())
                m_db.exec(QStringLiteral("INSERT INTO spfl(shouhao, shangpinfenlei) VALUES (?, ?)"), {entry.left(2), entry})
                    .finish();
            else
                m_db.exec(QStringLiteral("INSERT INTO spfl2(yijihao, erjifenlei) VALUES (?, ?)"), {level1, entry}).finish();
        }
        QStringList codes;
        qint64 done = 0;
        for (const RowPlan& r : plan.rows) {
            // The callback is asked every 200 rows; refused rows count too, so done reaches total.
            if (progress && ++done % 200 == 0 && !progress(done, total))
                return cancelled();
            if (r.verdict == Verdict::Refused)
                continue;
            const QStringList& v = r.values;
            // A blank or unreadable cell counts as zero.
            const auto number = [&](int f) { return Decimal::parse(v[f]).value_or(Decimal()); };
            // A blank barcode is stored as NULL rather than as an empty text.
            const auto textOrNull = [&](int f) { return v[f].isEmpty() ? QVariant() : QVariant(v[f]); };
            if (kind == Kind::Products) {
                codes << r.code;
                if (r.verdict == Verdict::New) {
                    const Decimal stock = number(Stock);
                    const Decimal cost = number(Cost);
                    // The opening stock is worth what a stock-in of it at that price costs.
                    const Decimal value = stock.isNegative() ? Decimal() : (cost * stock).rounded(2);
                    QSqlQuery added = m_db.exec(
                        QStringLiteral("INSERT INTO pinming(bianma, pinming, danwei, shuliang, jinhuojia, jine, "
                                       "xiaoshoujia, by5, tiaoma) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {r.code, v[Name], v[Unit], stock.toString(), cost.toString(), value.toString(),
                         number(Price).toString(), number(Wholesale).toString(), textOrNull(Barcode)});
                    const qint64 id = added.lastInsertId().toLongLong();
                    added.finish();
                    if (r.packs)
                        PackUnits(m_db).save(id, *r.packs);
                    // A new product with no stock and no value gets no journal entry.
                    if (!stock.isZero() || !value.isZero())
                        StockJournal::record(m_db, {id, StockJournal::Kind::Import, {}, stock, m_session.CurrentUser,
                                                    sheet.fileName});
                    continue;
                }
                // An update sets only the columns whose cells are filled; blank cells keep what is
                // stored.
                QStringList sets;
                QVariantList params;
                const auto set = [&](const char* column, const QVariant& value) {
                    sets << QLatin1String(column) + QStringLiteral(" = ?");
                    params << value;
                };
                for (const auto& [f, column] : {std::pair{int(Unit), "danwei"}, {int(Barcode), "tiaoma"}})
                    if (!v[f].isEmpty())
                        set(column, v[f]);
                for (const auto& [f, column] : {std::pair{int(Price), "xiaoshoujia"}, {int(Wholesale), "by5"}})
                    if (!v[f].isEmpty())
                        set(column, number(f).toString());
                std::optional<Decimal> stockChange;
                if (!v[Stock].isEmpty() || !v[Cost].isEmpty()) {
                    // A blank stock or cost cell keeps the stored value. The stored record is
                    // found by name, which equals the row's name for updates by code too.
                    const Known& k = planner.look.byName.value(v[Name]);
                    const Decimal stock = v[Stock].isEmpty() ? k.stock : number(Stock);
                    const Decimal cost = v[Cost].isEmpty() ? k.cost : number(Cost);
                    set("shuliang", stock.toString());
                    set("jinhuojia", cost.toString());
                    set("jine", (stock.isNegative() ? Decimal() : (cost * stock).rounded(2)).toString());
                    // The journal gets the difference from the stored stock. Example: stored 5,
                    // file 8 gives +3. A change of cost alone records a change of zero.
                    if (stock != k.stock || cost != k.cost)
                        stockChange = stock - k.stock;
                }
                // Packs are saved even when no column of the product changes.
                if (r.packs)
                    PackUnits(m_db).save(r.id, *r.packs);
                if (sets.isEmpty())
                    continue;
                // The id goes last, after the values of the SET list.
                params << r.id;
                m_db.exec(QStringLiteral("UPDATE pinming SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))), params)
                    .finish();
                if (stockChange)
                    StockJournal::record(m_db, {r.id, StockJournal::Kind::Import, {}, *stockChange,
                                                m_session.CurrentUser, sheet.fileName});
                continue;
            }
            const QString table = kind == Kind::Customers ? QStringLiteral("kehu") : QStringLiteral("gonghuodanwei");
            const QString key = kind == Kind::Customers ? QStringLiteral("kehu") : QStringLiteral("jianming");
            QStringList columns{key};
            // The short name is always the first column, and it is how an existing party was
            // matched.
            QVariantList params{v[0]};
            for (int f = 1; f < v.size(); ++f) {
                if (v[f].isEmpty())
                    continue;
                // Field f is written to kPartyColumns[f], so that array must follow the order of
                // the party fields.
                columns << QLatin1String(kPartyColumns[f]);
                params << v[f];
            }
            if (r.verdict == Verdict::New) {
                m_db.exec(QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                              .arg(table, columns.join(QStringLiteral(", ")),
                                   QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                          params)
                    .finish();
            } else if (columns.size() > 1) {
                columns.removeFirst();
                params.removeFirst();
                params << r.id;
                // Joining with " = ?, " and adding the final " = ?" gives, for example, "quanming
                // = ?, dianhua = ?".
                m_db.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(table, columns.join(QStringLiteral(" = ?, "))),
                          params)
                    .finish();
            }
        }
        // A final call at the full count still lets the caller cancel before the commit.
        if (progress && !progress(total, total))
            return cancelled();
        // The audit entry counts the planned rows, refused ones included.
        tx.audit(m_session, tr("导入%1").arg(kindName(kind)), QString(),
                    tr("文件：%1；新增 %2 个，更新 %3 个，不导入 %4 行")
                        .arg(sheet.fileName)
                        .arg(plan.added)
                        .arg(plan.updated)
                        .arg(plan.refused));
        switch (kind) {
        case Kind::Products:
            // Categories are reported only when new ones were planned. More than 1000 product
            // codes are passed as an empty list.
            result.changed.add(ShopChange::Products | ShopChange::Stock
                                   | (planner.newCategories.isEmpty() ? ShopChange::None : ShopChange::Categories),
                               codes.size() > 1000 ? QStringList() : codes);
            break;
        case Kind::Customers: result.changed.add(ShopChange::Customers); break;
        case Kind::Suppliers: result.changed.add(ShopChange::Suppliers); break;
        }
        // The changes are handed to the transaction before the commit.
        tx.changed(result.changed.kinds, result.changed.productCodes);
        tx.commit();
        result.ok = true;
        result.added = plan.added;
        result.updated = plan.updated;
        result.refused = plan.refused;
        result.message = tr("导入完成：新增%1 %2 个，更新 %3 个，不导入 %4 行。")
                             .arg(kindName(kind))
                             .arg(plan.added)
                             .arg(plan.updated)
                             .arg(plan.refused);
    } catch (const DbError& e) {
        // An error from any step lands here before the commit, and the message reports that no
        // data was imported.
        result.message = Messages::databaseError(tr("导入没有完成，没有导入任何数据。"), e.text());
    }
    return result;
}

// ---- the template -------------------------------------------------------------------------

bool ListImport::writeTemplate(Kind kind, const QString& path, QString* error)
{
    // XlsxBook is given the absolute path as UTF-8 bytes.
    XlsxBook book(QFileInfo(path).absoluteFilePath().toUtf8());
    if (!book.isOpen()) {
        if (error)
            *error = tr("模板没有保存：无法写入 %1。").arg(path);
        return false;
    }
    book.addSheet(tr("%1清单").arg(kindName(kind)));
    // Headings are bold. Columns not marked as numbers get the "@" text format.
    const XlsxBook::Format bold = book.bold();
    // Codes and barcodes keep their leading zeros when typed under a text column.
    const XlsxBook::Format text = book.numberFormat("@");
    const QList<Field> all = fields(kind);
    for (int c = 0; c < all.size(); ++c) {
        book.writeText(0, c, all[c].heading.toUtf8(), bold);
        // The name column is 30 wide and every other column is 14.
        book.setColumn(c, c == (kind == Kind::Products ? Name : 0) ? 30 : 14, all[c].number ? nullptr : text);
    }
    // A non-zero code from close means the file was not written; errorText turns it into the
    // message.
    const int rc = book.close();
    if (rc != 0) {
        if (error)
            *error = tr("模板没有保存：无法写入 %1（%2）。").arg(path, XlsxBook::errorText(rc));
        return false;
    }
    return true;
}
