#pragma once

#include "common/AppContext.h"
#include "masterdata/ProductCatalog.h"

#include <QDialog>

class QLineEdit;
class QListView;
class QSqlQueryModel;

// "shanchushangpin" (删除商品): deletes all products of a first- or second-level category,
// or one product, each after a question that says how many products go.
class DeleteProductsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit DeleteProductsWindow(AppContext ctx, QWidget* parent = nullptr);
    static DeleteProductsWindow* showOver(AppContext ctx, QWidget* parent);

public Q_SLOTS:
    void deleteLevel1();  // Command1
    void deleteLevel2();  // Command2
    void deleteProduct(); // Command3

private:
    void chooseLevel1();
    void chooseLevel2();
    void bindProducts(const ListQuery& list);
    // Asks, deletes and refreshes the lists; `extent` is read before asking.
    void confirmAndDelete(const QString& what, bool byName, const QString& key);

    AppContext m_ctx;
    QListView* m_level1 = nullptr;   // DataList1
    QListView* m_level2 = nullptr;   // DataList2
    QListView* m_products = nullptr; // DataList3
    QSqlQueryModel* m_level1Model = nullptr;
    QSqlQueryModel* m_level2Model = nullptr;
    QSqlQueryModel* m_productModel = nullptr;
    QLineEdit* m_level1Code = nullptr;  // Text4
    QLineEdit* m_level2Code = nullptr;  // Text5
    QLineEdit* m_level1Shown = nullptr; // Text1
    QLineEdit* m_level2Shown = nullptr; // Text2
    QLineEdit* m_name = nullptr;        // Text3
};
