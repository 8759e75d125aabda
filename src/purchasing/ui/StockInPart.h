#pragma once

#include "purchasing/ui/PurchaseModePart.h"

class PaymentChooser;
class QLabel;
class QLineEdit;
class QPushButton;

// "进货录入": lines of a delivery (Command11), what is paid for it now and how (the row
// above the bottom one), and its commit (Command12).
class StockInPart : public PurchaseModePart
{
    Q_OBJECT
public:
    StockInPart(PurchaseShared shared, QWidget* parent);
    QWidget* afterDate() const override;

    // True when the line went in.
    bool addLine(const PurchaseLineInput& input);

public Q_SLOTS:
    void commit();
    // "打印标签": labels for the products of the delivery just stored.
    void printLabels();
    void totalShown(const QString& total) override;

protected:
    void enableFrom(const PurchaseDocState& state) override;

private:
    void showOwing();

private:
    QPushButton* m_add = nullptr;
    QPushButton* m_commit = nullptr;
    QPushButton* m_labels = nullptr; // Command_biaoqian
    QString m_stored; // number of the last delivery stored here
    QLineEdit* m_paid = nullptr;      // fukuan: paid now
    PaymentChooser* m_ways = nullptr; // fukuanfangshi
    QLabel* m_owing = nullptr;        // Label_qiankuan: what stays owed
    QString m_total;
    bool m_paidTyped = false; // typed for this delivery: the total no longer sets it
};
