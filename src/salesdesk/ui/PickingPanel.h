#pragma once

#include "common/AppContext.h"
#include "datastore/ShopChange.h"
#include "salesdesk/SalesDraft.h"

#include <QGroupBox>

class ClickLabel;
class ProductPicker;
class QLabel;
class QLineEdit;

// The desk's product chooser: the shared picking lists, and beside them what the desk shows
// of the product chosen (its stock, its wholesale price, its picture). The stock shown
// follows the sales and stock-ins made anywhere.
class PickingPanel : public QGroupBox
{
    Q_OBJECT
public:
    PickingPanel(AppContext ctx, const SalesDraft& draft, QWidget* parent);

    ProductPicker* picker() const { return m_picker; }
    // The desk opened: the second level waits for a first-level choice; the lists are read.
    void open();
    void showChosen(const SalesDraft::Chosen& chosen);
    void showPicture(const QString& name);

Q_SIGNALS:
    // A double click on "发价": the price editor, for an administrator.
    void priceEditRequested();
    void databaseFailed(const QString& error);
    // F8, or "库存明细账" on the product list's context menu: the stock card of the product
    // under the cursor, by name.
    void stockCardRequested(const QString& name);

private:
    void followStock(const ShopChange& change);
    void toggleWholesale();

    AppContext m_ctx;
    const SalesDraft& m_draft;
    QString m_chosenCode;
    QString m_chosenName;

    ProductPicker* m_picker = nullptr;
    QLineEdit* m_stock = nullptr;
    ClickLabel* m_wholesaleSwitch = nullptr;
    ClickLabel* m_wholesaleCaption = nullptr;
    QLineEdit* m_wholesale = nullptr;
    QLabel* m_picture = nullptr;
};
