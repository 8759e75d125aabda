#pragma once

#include "common/AppContext.h"
#include "purchasing/PurchaseDocState.h"
#include "purchasing/PurchasePrint.h"

#include <QWidget>

#include <functional>

class QBoxLayout;
class QLineEdit;
class QPushButton;

// The bottom row of the purchasing window: the total (`Text2`), the document's number
// (`Text11`), the modes' own strips, "打 印" (`command6`) and the two exports
// (`Command10`, `Command13`) of the sheet on screen.
class PurchaseDocumentBar : public QWidget
{
    Q_OBJECT
public:
    using SheetSource = std::function<PurchaseSheet()>;
    using PrintHook = std::function<bool(const PurchaseSheet& sheet)>;

    PurchaseDocumentBar(AppContext ctx, SheetSource sheet, QWidget* parent = nullptr);

    // A mode's strip: one that takes the rest of the row keeps its buttons at the right.
    void addModeBar(QWidget* bar, bool takesRest);
    void applyState(const PurchaseDocState& state);

    void setTotal(const QString& total);
    QString number() const;
    void setNumber(const QString& number);
    QPushButton* printButton() const { return m_print; }
    void setPrintHook(PrintHook hook) { m_printHook = std::move(hook); }

public Q_SLOTS:
    void print();
    void exportRows(bool withPictures);

private:
    bool sheetOnScreen(PurchaseSheet& sheet) const;

    AppContext m_ctx;
    SheetSource m_sheet;
    PrintHook m_printHook;
    QBoxLayout* m_row = nullptr;
    int m_restAt = 0;  // where a strip taking the rest goes
    int m_rightAt = 0; // where the right-hand strips go
    QLineEdit* m_total = nullptr;  // Text2
    QLineEdit* m_number = nullptr; // Text11
    QPushButton* m_print = nullptr;          // command6
    QPushButton* m_export = nullptr;         // Command10
    QPushButton* m_exportPictures = nullptr; // Command13
};
