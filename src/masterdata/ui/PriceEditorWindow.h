#pragma once

#include "common/AppContext.h"
#include "masterdata/ProductCatalog.h"

#include <QDialog>

#include <optional>

class PriceGridModel;
class QLineEdit;
class QListView;
class QSqlQueryModel;
class QTableView;

// "xiaoshoujia" (修改商品销售价: sales and wholesale price) and "jinhuojia" (修改商品进货价:
// name, unit and purchase price): a category's products in an editable grid.
class PriceEditorWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Kind { SalePrices, PurchasePrices };

    PriceEditorWindow(AppContext ctx, Kind kind, QWidget* parent = nullptr);
    static PriceEditorWindow* showOver(AppContext ctx, Kind kind, QWidget* parent);

    QTableView* grid() const { return m_grid; }

public Q_SLOTS:
    void saveAndClose();   // Command2 "保存退出"
    void showUnpriced();   // Command1 "没有定销售价的商品"
    void editPacks();      // Command3 "包装单位": the packs of the product under the cursor

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseLevel1();
    void chooseLevel2();
    void prefixTyped(const QString& text);
    void bindGrid(const ListQuery& list);
    void pasteIntoCell();

    AppContext m_ctx;
    Kind m_kind;
    QListView* m_level1 = nullptr;  // DataList6
    QListView* m_level2 = nullptr;  // DataList1
    QLineEdit* m_prefix = nullptr;  // Text9
    QLineEdit* m_level2Code = nullptr; // Text1 (hidden)
    QTableView* m_grid = nullptr;   // DataGrid1
    QSqlQueryModel* m_level1Model = nullptr;
    QSqlQueryModel* m_level2Model = nullptr;
    PriceGridModel* m_model = nullptr;
    bool m_saved = false;
    ListQuery m_shownGrid;
    std::optional<ListQuery> m_shownLevel2;
};
