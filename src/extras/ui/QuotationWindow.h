#pragma once

#include "common/AppContext.h"
#include "extras/Quotation.h"
#include "masterdata/PackUnits.h"

#include <QDialog>

class ProductPicker;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSqlQueryModel;
class QTableView;

// "baojiadan" ("开报价单"): lines picked as on the desk, a title of three kinds, printed
// ("dayin4") or exported. Its lines are its own: the desk's document is never touched.
class QuotationWindow : public QDialog
{
    Q_OBJECT
public:
    explicit QuotationWindow(AppContext ctx, QWidget* parent = nullptr);
    ~QuotationWindow() override;
    static QuotationWindow* showOver(AppContext ctx, QWidget* desk);

    // "打印报价单" (what it prints, on the 210x140 sheet)
    Quotation::Sheet sheet() const;

public Q_SLOTS:
    void addLine();    // "添 加"
    void exportLines(); // "数据输出"
    void deleteSelectedLines(); // "删除选中行", or Delete in the grid

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseTitle();
    void chooseProduct(const QString& name);
    void codeTyped();
    void scanCode(const QString& code);
    void recomputeAmount();
    void refresh();
    // The product's own units offered in the unit box when it has packs; its unit and
    // price shown.
    void showProduct(const Product& product);
    // A unit of the product named in the unit box: that unit's price.
    void unitTyped(const QString& text);
    // The line's product is gone or another: its units are no longer offered.
    void forgetUnits();

    AppContext m_ctx;
    Quotation m_quote;
    QLabel* m_heading = nullptr;      // Label1
    QComboBox* m_customer = nullptr;  // DataCombo1
    QLineEdit* m_date = nullptr;      // Text1
    QLineEdit* m_code = nullptr;      // Text2
    QLineEdit* m_name = nullptr;      // Text3
    QLineEdit* m_unit = nullptr;      // Text4
    QLineEdit* m_quantity = nullptr;  // Text5
    QLineEdit* m_price = nullptr;     // Text6
    QLineEdit* m_amount = nullptr;    // Text7
    QLineEdit* m_remark = nullptr;    // Text8
    QLineEdit* m_custom = nullptr;    // Text9
    QRadioButton* m_titles[3] = {};   // Option1..3
    QLabel* m_total = nullptr;        // Label_heji
    ProductPicker* m_picker = nullptr;
    QSqlQueryModel* m_model = nullptr;
    QTableView* m_grid = nullptr;     // DataGrid1
    QCompleter* m_unitList = nullptr; // the product's units, when it has packs
    QList<LineUnit> m_units;
};
