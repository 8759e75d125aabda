#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

// "tebiechuli" (特别处理): write-off of one product line, voiding a sales document,
// voiding a purchase document.
class SpecialProcessingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SpecialProcessingDialog(AppContext ctx, QWidget* parent = nullptr);
    static SpecialProcessingDialog* showOver(AppContext ctx, QWidget* parent);

public Q_SLOTS:
    void writeOff();     // Command3
    void voidSale();     // Command2
    void voidPurchase(); // Command4

private:
    void lookUpSale();
    void lookUpPurchase();
    void lookUpLine();

    AppContext m_ctx;
    // Panel 1
    QLineEdit* m_lineNumber = nullptr; // Text13
    QLineEdit* m_lineCode = nullptr;   // Text14
    QLineEdit* m_lineName = nullptr;   // Text15
    QLineEdit* m_lineQty = nullptr;    // Text16
    QLineEdit* m_lineValue = nullptr;  // Text17
    QLineEdit* m_lineNote = nullptr;   // Text18
    QCheckBox* m_intoCost = nullptr;   // Check1
    // Panel 2
    QLineEdit* m_saleNumber = nullptr; // Text1
    QLineEdit* m_saleNote = nullptr;   // Text2
    QLineEdit* m_saleParty = nullptr;  // Text3
    QLineEdit* m_saleAmount = nullptr; // Text4
    // Panel 3
    QLineEdit* m_buyNumber = nullptr;  // Text7
    QLineEdit* m_buyNote = nullptr;    // Text8
    QLineEdit* m_buyParty = nullptr;   // Text9
    QLineEdit* m_buyAmount = nullptr;  // Text10
};
