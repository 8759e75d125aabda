#pragma once

#include "purchasing/ui/PurchaseModePart.h"

class PaymentChooser;
class QComboBox;
class QPushButton;

// "退货录入": goods sent back to a supplier (Command1), how the supplier settles them (the
// row above the bottom one) and the return's commit (Command9).
class SupplierReturnPart : public PurchaseModePart
{
    Q_OBJECT
public:
    SupplierReturnPart(PurchaseShared shared, QWidget* parent);
    QWidget* afterDate() const override;

    // True when the line went in.
    bool addLine(const PurchaseLineInput& input);

public Q_SLOTS:
    void commit();
    void totalShown(const QString& total) override;

protected:
    void enableFrom(const PurchaseDocState& state) override;

private:
    QPushButton* m_add = nullptr;
    QPushButton* m_commit = nullptr;
    QComboBox* m_settlement = nullptr; // tuihuojiesuan
    PaymentChooser* m_ways = nullptr;  // how the money comes back
    QString m_total;
};
