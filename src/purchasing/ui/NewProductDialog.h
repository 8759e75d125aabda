#pragma once

#include <QDialog>

class QLineEdit;

// "新商品入库" (`xinshangpin`): the name and specification of a product that comes in for
// the first time. The product itself is created by the stock-in commit.
class NewProductDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewProductDialog(QWidget* parent = nullptr);
    // The name as it will be stored.
    QString productName() const;
    // The new product's barcode (Text2), as scanned or typed; empty for none.
    QString barcode() const;
    void setBarcode(const QString& barcode);

private:
    QLineEdit* m_name = nullptr; // Text1
    QLineEdit* m_barcode = nullptr; // Text2
};
