#pragma once

#include "common/ActionResult.h"
#include "masterdata/EditRights.h"
#include "masterdata/ProductCatalog.h"

#include <QCoreApplication>
#include <QList>

#include <optional>

class Database;
struct Session;

// The two product grid editors: "修改商品销售价" (sales and wholesale price) and
// "修改商品进货价" (name, unit, purchase price). Cells are checked as they are typed and
// stored together by "保存退出", with the stock values that follow the purchase prices.
class PriceEdits
{
    Q_DECLARE_TR_FUNCTIONS(PriceEdits)

public:
    // Columns of the grid statements below (column 0 is the row id).
    enum Column {
        Id, Code, Name, Unit, Stock, PurchasePrice, StockValue, SalePrice, WholesalePrice, Barcode, ColumnCount
    };

    struct CellEdit
    {
        qint64 id = 0;
        Column column = Name;
        QString text;
    };

    // With an imageDir, a renamed product's picture there is renamed along after the save.
    PriceEdits(const Database& db, const Session& session, QString imageDir = {});

    // Products of a first-level category (two digits) or a second-level one (four), by code.
    static ListQuery rowsWithPrefix(const QString& prefix);
    // Products of the code-prefix box, by name.
    static ListQuery rowsTyped(const QString& prefix);
    // "没有定销售价的商品".
    static ListQuery unpriced();

    // The refusal of a name another product already has.
    static QString nameTakenText(const QString& name) { return tr("已经有名称为“%1”的商品，请换另一个名称。").arg(name); }

    // The refusal of a barcode another row of the grid was given.
    static QString barcodeTakenText(const QString& barcode)
    {
        return tr("条码“%1”已经填给了另一个商品，一个条码只能对应一个商品。").arg(barcode);
    }

    static bool isNumberColumn(Column c) { return c == PurchasePrice || c == SalePrice || c == WholesalePrice; }

    // Why a cell may not take the text: the desk's number checks for prices, an empty
    // name, a name another product has, or a barcode that is none or is another
    // product's. Throws DbError.
    std::optional<Notice> cellProblem(qint64 id, Column column, const QString& text) const;

    // Stores the edits, then "jine = jinhuojia * shuliang" for every product whose stock
    // is not negative, in one transaction with an audit row per changed cell. A picture
    // that cannot follow its product's new name is told; the stored edits stand.
    ActionResult save(const QList<CellEdit>& edits) const;

private:
    const Database& m_db;
    const Session& m_session;
    QString m_imageDir;
};
