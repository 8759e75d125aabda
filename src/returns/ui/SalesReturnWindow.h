#pragma once

#include "common/AppContext.h"
#include "datastore/ShopChange.h"
#include "returns/SalesReturn.h"

#include <QDialog>

class ChangeFollower;
class ProductPicker;
class RefundPanel;
class ReturnHeading;
class ReturnLineEntry;
class ReturnLinesGrid;

// "tuihuo" (销售退货): the return document, with the desk's pickers, the bought-quantity
// check, the split of the return between debt and cash, "退货确认" and the print choice.
// Built from its parts (heading, product chooser, line entry, lines grid, refund); it
// carries each user action to the return and the result back to the parts.
class SalesReturnWindow : public QDialog
{
    Q_OBJECT
public:
    // `shipper` is the desk's current one, the return's shipper until another is chosen.
    explicit SalesReturnWindow(AppContext ctx, const QString& shipper = {}, QWidget* parent = nullptr);
    static SalesReturnWindow* showOver(AppContext ctx, QWidget* desk, const QString& shipper = {});

public Q_SLOTS:
    void addLine();      // Command1
    void commitReturn(); // "退货确认"
    void printReturn();  // "打印"
    void skipPrint();    // "不打印"
    void cancelReturn(); // "取消退单"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void wire();
    // The product on the line at the price the customer paid, quantity next.
    void showChosen(const std::optional<SalesDraft::Chosen>& chosen);
    void productChosen(const QString& name);
    void codeTyped();
    void scanCode(const QString& code);
    void showHistory();
    // A line is on the return: its totals shown, the entry boxes emptied for the next.
    void lineTaken(const SalesReturn::Totals& t);
    // The heading's fields for a line the return takes.
    SalesReturn::LineInput withHeading(SalesReturn::LineInput in) const;
    void rebindGrid(const QString& committedNumber = {});
    // The lists of the kinds that changed: customers, shippers and staff, units.
    void reloadLists(ShopChange::Kinds kinds);
    void resetForNext();
    void setCommitted(bool committed);
    void tell(const Notice& n);

    AppContext m_ctx;
    SalesReturn m_return;
    ReturnHeading* m_heading = nullptr;
    ProductPicker* m_picker = nullptr;
    ReturnLineEntry* m_entry = nullptr;
    ReturnLinesGrid* m_grid = nullptr;
    RefundPanel* m_refund = nullptr;
    ChangeFollower* m_follower = nullptr;
};
