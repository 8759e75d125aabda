#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QLineEdit;
class QListView;
class QSqlQueryModel;
class QTableView;

// "shangpinfenlei" (商品分类): adds first- and second-level categories and deletes
// second-level ones.
class CategoryWindow : public QDialog
{
    Q_OBJECT
public:
    explicit CategoryWindow(AppContext ctx, QWidget* parent = nullptr);
    static CategoryWindow* showOver(AppContext ctx, QWidget* parent);

public Q_SLOTS:
    void addLevel1();    // Command4
    void addLevel2();    // Command2
    void deleteLevel2(); // Command3

private:
    // Categories added or removed elsewhere, with the chosen ones kept.
    void categoriesChanged();
    void reloadLevel1();
    void chooseLevel1();
    void reloadLevel2();

    AppContext m_ctx;
    QListView* m_level1 = nullptr;   // DataList1
    QTableView* m_grid1 = nullptr;   // DataGrid1
    QTableView* m_grid2 = nullptr;   // DataGrid2
    QSqlQueryModel* m_list1Model = nullptr;
    QSqlQueryModel* m_grid1Model = nullptr;
    QSqlQueryModel* m_grid2Model = nullptr;
    QLineEdit* m_level1Code = nullptr; // Text1
    QLineEdit* m_level2Name = nullptr; // Text2
    QLineEdit* m_newCode = nullptr;    // Text3
    QLineEdit* m_newName = nullptr;    // Text4
    QString m_shownLevel1;
};
