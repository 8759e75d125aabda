#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QLineEdit;
class QListView;
class QSqlQueryModel;
class QStringListModel;

// "kehuA" (快速查找客户): finds a customer by part of the name or by a customer keyword;
// the chosen customer goes into the desk's customer box.
class CustomerFinder : public QDialog
{
    Q_OBJECT
public:
    explicit CustomerFinder(AppContext ctx, QWidget* parent = nullptr);
    static CustomerFinder* showOver(AppContext ctx, QWidget* parent);

public Q_SLOTS:
    void addKeyword();    // Command1 "增"
    void removeKeyword(); // Command2 "删"
    void showAll();       // Image1

Q_SIGNALS:
    void customerChosen(const QString& name);

private:
    void filter(const QString& text);
    void chooseCustomer();
    void chooseKeyword();
    void reloadKeywords();

    AppContext m_ctx;
    QLineEdit* m_search = nullptr;    // Text2
    QListView* m_customers = nullptr; // DataList1
    QListView* m_keywords = nullptr;  // DataList2
    QLineEdit* m_keyword = nullptr;   // Text1
    QStringListModel* m_customerModel = nullptr;
    QSqlQueryModel* m_keywordModel = nullptr;
};
