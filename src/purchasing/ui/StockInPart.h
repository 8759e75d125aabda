#pragma once

#include "purchasing/ui/PurchaseModePart.h"

class QPushButton;

// "进货录入": lines of a delivery (Command11) and its commit (Command12).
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

protected:
    void enableFrom(const PurchaseDocState& state) override;

private:
    QPushButton* m_add = nullptr;
    QPushButton* m_commit = nullptr;
    QPushButton* m_labels = nullptr; // Command_biaoqian
    QString m_stored; // number of the last delivery stored here
};
