#pragma once

#include "purchasing/ui/PurchaseModePart.h"

class QPushButton;

// "采购单": the lines of a purchase order (Command3), printed or exported, never committed.
class OrderPart : public PurchaseModePart
{
    Q_OBJECT
public:
    OrderPart(PurchaseShared shared, QWidget* parent);
    QWidget* afterDate() const override;

    // True when the line went in.
    bool addLine(const PurchaseLineInput& input);

protected:
    void enableFrom(const PurchaseDocState& state) override;

private:
    QPushButton* m_add = nullptr;
};
