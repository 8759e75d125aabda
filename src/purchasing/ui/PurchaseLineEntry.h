#pragma once

#include "common/AppContext.h"
#include "purchasing/PurchaseDocState.h"
#include "purchasing/PurchaseDocument.h"
#include "purchasing/PurchaseProducts.h"

#include <QWidget>

#include <functional>

class PicturePreview;
class ProductPicker;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
struct ShopChange;

// The line of the purchasing window: the fields of one line (`Text1` … `Text6`, the
// supplier box, the date `DataCombo1`), the stock and cost of the product chosen, and
// "新商品录入"; the modes' own buttons join its last row. It fills the line from the shared
// product chooser, to which it adds the units `DataList5`, the picture `Image5` and the
// category `Text10`.
class PurchaseLineEntry : public QWidget
{
    Q_OBJECT
public:
    PurchaseLineEntry(AppContext ctx, ProductPicker* picker, QWidget* parent = nullptr);

    // The supplier box takes its place among the fields (Enter in the price moves on to
    // it) and its strip its place in the row under them.
    void placeSuppliers(QWidget* box, QWidget* strip);
    // The line as typed, under the supplier the window's supplier box names.
    PurchaseLineInput lineInput(const QString& supplier) const;
    // The line was added or a document ended: its fields empty for the next.
    void clearLine();
    // A new mode: nothing of the last line or name stays.
    void startMode();
    void focusName();
    // A name typed after "新商品录入" is searched for again from now on.
    void forgetNewName() { m_newName = false; }
    // Enables the controls from what the document allows.
    void applyState(const PurchaseDocState& state);
    // The row under the fields, where the modes add their buttons.
    QHBoxLayout* actionRow() const { return m_actionRow; }
    // Where Enter in the date box goes: the button of the mode.
    void setAfterDate(std::function<QWidget*()> next) { m_afterDate = std::move(next); }
    // The condition fields of the query being chosen show red; all plain outside queries.
    void highlightConditions(bool date, bool name, bool supplier);

    QString date() const;
    QString productName() const;
    void addDates(const QStringList& dates);
    void setDate(const QString& date);

    // The units list read again: all of it after a change elsewhere, or just the units of
    // the products a commit of this window named. The chosen unit stays chosen.
    void readUnits(const ShopChange& change, bool ownCommit);

    QLineEdit* codeBox() const { return m_code; }
    // The base units in one of the line's unit: a pack's factor, else 1.
    Decimal unitFactor() const;

public Q_SLOTS:
    void newProduct(); // Command5
    // "新商品录入" with the barcode already filled in (a scan of a code no product has).
    void newProductWithBarcode(const QString& barcode);

Q_SIGNALS:
    void failed(const QString& databaseMessage);
    // A scan chose the product: its line stands filled in, quantity 1 at the proposed price.
    void scanned(const QString& name);
    // A scanned or typed code that no product has.
    void unknownCode(const QString& code);
    // The product in the name box, chosen or typed: the supplier box offers its suppliers.
    // A failure to read them is told unless the name is still being typed.
    void productNamed(const QString& name, bool typing);
    // A new name is being entered: the supplier box offers every supplier.
    void allSuppliersWanted();
    // A new mode: the supplier box empties.
    void supplierCleared();
    // Around the new name going into the line: the supplier typed stays as it was.
    void supplierToKeep();
    void supplierKept();

private:
    void chooseProduct(const QString& name);
    void nameTyped(const QString& text);
    void chooseUnit(const QString& unit);
    void showFacts(const PurchaseProductFacts& facts);
    // A product with packs gets the unit box of its units in place of the typed unit.
    void showUnitChoice(const PurchaseProductFacts& facts);
    void unitChosen(int index);
    void recomputeAmount();
    void showPicture(const QString& name);
    void clearFacts();
    void mergeUnits(const QStringList& units);
    void takeCode(const QString& code, bool byScanner);

    AppContext m_ctx;
    ProductPicker* m_picker; // DataList7, DataList2, DataList1, DataList6, Text9
    bool m_newName = false; // a name from "新商品录入" is in the name box: no search
    QString m_newBarcode;   // the barcode given with that name
    std::function<QWidget*()> m_afterDate;

    QLineEdit* m_level2Code = nullptr; // Text3
    QLineEdit* m_category = nullptr;   // Text10
    QListWidget* m_units = nullptr;    // DataList5
    PicturePreview* m_picture = nullptr; // Image5
    QLineEdit* m_code = nullptr;     // Text1
    QLineEdit* m_name = nullptr;     // Text8
    QLineEdit* m_unit = nullptr;     // Text7
    QComboBox* m_unitChoice = nullptr; // DataCombo7: the units of a product with packs
    QList<LineUnit> m_lineUnits;     // what it offers
    Decimal m_basePrice;             // the proposed price of one base unit
    QLineEdit* m_quantity = nullptr; // Text4
    QLineEdit* m_price = nullptr;    // Text5
    QLineEdit* m_amount = nullptr;   // Text6
    QComboBox* m_date = nullptr;     // DataCombo1
    QLabel* m_stock = nullptr;       // Label17
    QLabel* m_cost = nullptr;        // Label20
    QLabel* m_dateCaption = nullptr;
    QLabel* m_nameCaption = nullptr;
    QLabel* m_supplierCaption = nullptr;
    QPushButton* m_newProduct = nullptr; // Command5
    QHBoxLayout* m_actionRow = nullptr;
    QGridLayout* m_fields = nullptr;
};
