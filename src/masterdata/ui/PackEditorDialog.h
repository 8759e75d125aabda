#pragma once

#include "common/AppContext.h"
#include "masterdata/PackEdits.h"
#include "masterdata/ProductCatalog.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

// "包装单位": the packs of one product (箱 of 200, 卷 of 100 metres) in a small grid an
// administrator edits by keyboard: Enter moves on from cell to cell and, after the last, to
// "保存".
class PackEditorDialog : public QDialog
{
    Q_OBJECT
public:
    enum Column { Name, Factor, Barcode, RetailPrice, WholesalePrice, ColumnCount };

    PackEditorDialog(AppContext ctx, const Product& product, QWidget* parent = nullptr);
    // Opens the editor over `parent` for the product; an operator is told he may not, and
    // gets nothing. Returns the open dialog or nullptr.
    static PackEditorDialog* showFor(AppContext ctx, qint64 productId, QWidget* parent);

    QTableWidget* grid() const { return m_grid; }
    // The typed rows, blank ones left out.
    QList<PackEdits::Row> rows() const;

public Q_SLOTS:
    void addRow();    // Command1 "增加"
    void removeRow(); // Command2 "删除"
    void save();      // Command3 "保存"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(const QList<PackEdits::Row>& rows);
    void moveOn();

    AppContext m_ctx;
    Product m_product;
    QTableWidget* m_grid = nullptr; // DataGrid1
    QPushButton* m_save = nullptr;
};
