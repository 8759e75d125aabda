#pragma once

#include "purchasing/ui/PurchaseModePart.h"
#include "purchasing/PurchasePrint.h"
#include "purchasing/PurchaseQueries.h"

// The line fields a query may read its condition from.
struct PurchaseQueryFields
{
    QString date;
    QString product;
    QString supplier;
};

class QLabel;
class QLineEdit;
class QPushButton;

// "进货查询", "退货查询": the query item chosen, its conditions marked in the line fields,
// "查询单号" (Text12) and "立即查询" (Command8); the rows found fill the grid.
class QueryPart : public PurchaseModePart
{
    Q_OBJECT
public:
    QueryPart(PurchaseShared shared, QWidget* parent);
    QWidget* afterDate() const override;

    int queryMode() const { return m_queryMode; }
    // A query item was chosen: nothing shows, prints or exports until it runs.
    void choose(int queryMode);
    // The window left the query mode, or entered it.
    void reset();
    // Marks the fields the chosen query reads (all plain outside the query mode); by
    // number, the focus goes to the number box.
    void showConditions(bool queryMode);
    // What the rows on screen print as.
    PurchaseSheet sheet() const;

    void run(const PurchaseQueryFields& fields); // Command8

Q_SIGNALS:
    void runRequested();
    // Which line fields the chosen query reads, to be marked.
    void conditionsMarked(bool date, bool product, bool supplier);
    // The rows a query found, for the grid.
    void rowsFound(const PurchaseListing& listing);
    // The total of the rows a query found.
    void totalFound(const QString& total);

protected:
    void enableFrom(const PurchaseDocState& state) override;

private:
    int m_queryMode = PurchaseQueries::NoMode;
    PurchaseListing m_listing; // the rows the grid shows
    int m_listedMode = PurchaseQueries::NoMode; // the query that made them
    QLabel* m_numberLabel = nullptr;
    QLineEdit* m_number = nullptr; // Text12
    QPushButton* m_run = nullptr;  // Command8
    bool m_inQueryMode = false;
};
