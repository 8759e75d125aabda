#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListView;
class QSqlQueryModel;

// "xiugaibianhao" (更改商品编号): moves one product into another second-level category.
class RecodeWindow : public QDialog
{
    Q_OBJECT
public:
    explicit RecodeWindow(AppContext ctx, QWidget* parent = nullptr);
    static RecodeWindow* showOver(AppContext ctx, QWidget* parent);

public Q_SLOTS:
    void recode(); // Command3 "确定更改"

private:
    void codeTyped(const QString& code);
    void chooseLevel1();

    AppContext m_ctx;
    QLineEdit* m_code = nullptr;  // Text1
    QLabel* m_name = nullptr;     // Label3
    QListView* m_level1 = nullptr; // DataList1
    QListView* m_level2 = nullptr; // DataList2
    QSqlQueryModel* m_level1Model = nullptr;
    QSqlQueryModel* m_level2Model = nullptr;
    QLabel* m_target1 = nullptr;  // Label4
    QLabel* m_target2 = nullptr;  // Label7
    QLabel* m_result = nullptr;   // Label5
};
