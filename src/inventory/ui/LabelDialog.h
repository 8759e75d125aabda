#pragma once

#include "common/ScopedSwap.h"
#include "common/AppContext.h"
#include "common/PrintCanvas.h"
#include "inventory/ShelfLabels.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// "打印标签": price and barcode labels for the chosen products, a number of each, on a
// sheet of labels or a label printer's roll; preview, print, PDF.
class LabelDialog : public QDialog
{
    Q_OBJECT
public:
    // `note` shows above the list (why the numbers are fewer than asked).
    LabelDialog(AppContext ctx, QList<LabelItem> items, QWidget* parent = nullptr, const QString& note = {});

    // Opens the dialog over `parent` (window-modal; it deletes itself when closed).
    static LabelDialog* openOver(AppContext ctx, QList<LabelItem> items, QWidget* parent,
                                 const QString& note = {});

    // The products with the numbers in their boxes.
    QList<LabelItem> chosen() const;
    const LabelFormat& format() const;
    // Places left empty on the first sheet (labels already used).
    int skipped() const;

    // Where "打印" sends the sheets. The default prints through PrintService.
    using Output = std::function<bool(const PrintLayout& layout, const PaperFormat& paper, int pages,
                                      const QString& documentName)>;
    // Sends every print to `output` until destroyed (tests).
    class ScopedOutput : public ScopedSwap<Output>
    {
    public:
        explicit ScopedOutput(Output output);
    };

public Q_SLOTS:
    void preview();   // "预览"
    void print();     // "打印"
    void saveAsPdf(); // "保存PDF"

private:
    void formatChosen();
    void updateTotal();
    // The labels to print, or none with the reason shown.
    bool ready(QList<LabelItem>& items);

    AppContext m_ctx;
    QList<LabelItem> m_items;
    QTableWidget* m_grid = nullptr;   // DataGrid_biaoqian
    QComboBox* m_format = nullptr;    // Combo_geshi
    QSpinBox* m_start = nullptr;      // Spin_qishi
    QLabel* m_total = nullptr;        // Label_heji
    QList<QSpinBox*> m_counts;
};
