#pragma once

#include "purchasing/ui/PurchaseModePart.h"

class QPushButton;

// "退货录入": goods sent back to a supplier (Command1) and the return's commit (Command9).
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

protected:
    void enableFrom(const PurchaseDocState& state) override;

private:
    QPushButton* m_add = nullptr;
    QPushButton* m_commit = nullptr;
};
