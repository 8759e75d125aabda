#pragma once

#include "common/AppContext.h"
#include "purchasing/PurchaseDocState.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/PurchasePrint.h"
#include "purchasing/PurchaseQueries.h"

#include <QWidget>

class PurchaseGrid;
class PurchaseLineEntry;
class PurchaseLinesModel;
class QLabel;
class QLineEdit;
class QPushButton;
class SupplierPart;

// What every mode of the purchasing window works on: the document, the line entry, the
// supplier box and the shared grid.
struct PurchaseShared
{
    AppContext ctx;
    PurchaseDocument& document;
    PurchaseLineEntry* entry;
    SupplierPart* suppliers;
    PurchaseGrid* grid;
    PurchaseLinesModel* model;
};

// One mode of the purchasing window. Its controls sit in two rows of the window: this
// widget is the strip at the end of the line's row (the button that adds a line), and
// bottomBar() the strip in the bottom row (commit, or the query's own controls). Each
// shows only in its mode and only when it holds something.
class PurchaseModePart : public QWidget
{
    Q_OBJECT
public:
    PurchaseModePart(PurchaseShared shared, PurchaseDocState::Mode mode, QWidget* parent);

    PurchaseDocState::Mode mode() const { return m_mode; }
    QWidget* bottomBar() const { return m_bottomBar; }
    // Shows or hides the strips for the window's mode and enables their controls from what
    // the document allows: the one place where they follow the state.
    void applyState(const PurchaseDocState& state);
    // Where Enter in the date box goes in this mode.
    virtual QWidget* afterDate() const = 0;

Q_SIGNALS:
    // A line went in: the grid and total show it, the fields empty for the next.
    void lineAdded();
    // Around a commit's service call: the notices heard meanwhile are the commit's own.
    void commitStarted();
    void commitEnded();
    // A document was stored under this number.
    void committed(const QString& number);

protected:
    virtual void enableFrom(const PurchaseDocState& state) = 0;
    void showNotice(const PurchaseNotice& notice) const;
    // Shows an add's notice; true when the line went in.
    bool added(const PurchaseResult& result);
    // The cell being edited first, then the service; true when stored.
    template <class Commit>
    bool commitWith(Commit&& service);

    PurchaseShared m_shared;
    QWidget* m_bottomBar = nullptr;

private:
    PurchaseDocState::Mode m_mode;
};

// "进货录入": lines of a delivery (Command11) and its commit (Command12).
class StockInPart : public PurchaseModePart
{
    Q_OBJECT
public:
    StockInPart(PurchaseShared shared, QWidget* parent);
    QWidget* afterDate() const override;

public Q_SLOTS:
    void addLine();
    void commit();

protected:
    void enableFrom(const PurchaseDocState& state) override;

private:
    QPushButton* m_add = nullptr;
    QPushButton* m_commit = nullptr;
};

// "退货录入": goods sent back to a supplier (Command1) and the return's commit (Command9).
class SupplierReturnPart : public PurchaseModePart
{
    Q_OBJECT
public:
    SupplierReturnPart(PurchaseShared shared, QWidget* parent);
    QWidget* afterDate() const override;

public Q_SLOTS:
    void addLine();
    void commit();

protected:
    void enableFrom(const PurchaseDocState& state) override;

private:
    QPushButton* m_add = nullptr;
    QPushButton* m_commit = nullptr;
};

// "采购单": the lines of a purchase order (Command3), printed or exported, never committed.
class OrderPart : public PurchaseModePart
{
    Q_OBJECT
public:
    OrderPart(PurchaseShared shared, QWidget* parent);
    QWidget* afterDate() const override;

public Q_SLOTS:
    void addLine();

protected:
    void enableFrom(const PurchaseDocState& state) override;

private:
    QPushButton* m_add = nullptr;
};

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
    // Marks the fields the chosen query reads.
    void showConditions(bool queryMode);
    // What the rows on screen print as.
    PurchaseSheet sheet() const;

public Q_SLOTS:
    void run(); // Command8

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

Q_SIGNALS:
    void totalFound(const QString& total);
};
