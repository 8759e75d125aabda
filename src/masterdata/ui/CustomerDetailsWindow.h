#pragma once

#include "common/AppContext.h"
#include "masterdata/CustomerDetails.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

// "kehuxinxi" (客户详细信息): the details of the customer chosen on the desk, its
// deletion and its shipping label.
class CustomerDetailsWindow : public QDialog
{
    Q_OBJECT
public:
    CustomerDetailsWindow(AppContext ctx, const QString& customer, QWidget* parent = nullptr);
    static CustomerDetailsWindow* showOver(AppContext ctx, const QString& customer, QWidget* parent);

    CustomerRecord record() const;
    ShippingLabel label() const;

public Q_SLOTS:
    void saveAndClose();   // Command1 "保存退出"
    void printLabel();     // Command2 "打印发货标签"
    void removeCustomer(); // Command3 "删除此客户"
    void previewLabel();   // Command4 "预览标签"
    void saveLabelAsPdf(); // Command5 "存为PDF"

Q_SIGNALS:
    // A customer was added or deleted: the desk reads its customer list again.
    void customersChanged();

private:
    void fill(const CustomerRecord& r);
    void loadCustomer(const QString& customer);

    AppContext m_ctx;
    QString m_customer; // the trimmed name the screen was opened for
    QLineEdit* m_fields[8] = {}; // Text1 … Text8
    QListWidget* m_banks = nullptr; // List1
};
