#pragma once

#include "common/AppContext.h"
#include "common/PrintCanvas.h"
#include "inventory/StockAdjustment.h"

#include <QDialog>

#include <functional>
#include <optional>

class ChangeFollower;
class ProductPicker;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

// "库存调整": the administrator types the lines of an adjustment (product, quantity up or
// down, reason, note), saves them as one document, and prints it or an earlier one.
// Keyboard: Enter moves from field to field; Enter in the note adds the line.
class AdjustmentWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AdjustmentWindow(AppContext ctx, QWidget* parent = nullptr);

    // Shows the one adjustment window over `parent`, raising it when it is already open.
    static AdjustmentWindow* showOver(AppContext ctx, QWidget* parent);

    // How a printed adjustment leaves the window; tests and the gallery catch it here.
    enum class Way { Printer, Preview, Pdf };
    using Output = std::function<void(Way, const PrintLayout&, const PaperFormat&, int pages)>;
    void setOutput(Output output) { m_output = std::move(output); }

public Q_SLOTS:
    void addLine();              // Enter in the note
    void deleteSelectedLines();  // "删除行"
    void save();                 // "保存"
    void print(Way way);         // "打印", "预览", "存为PDF": the adjustment chosen in the list

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void codeEntered();
    void productChosen(const QString& name);
    void showProduct(const std::optional<StockAdjustment::Entry>& product);
    void clearEntry();
    void showLines();
    // The lines' costs and the product's stock as another action left them.
    void rereadLines();
    void rereadSaved(const QString& choose = {});
    // The adjustment of the number typed, chosen in the list for a reprint.
    void findSaved();
    void databaseError(const QString& text);

    AppContext m_ctx;
    StockAdjustment m_adjustment;
    QList<StockAdjustment::Line> m_lines;
    QList<StockAdjustment::Entry> m_entries;
    qint64 m_pickedId = 0;
    Output m_output;

    QLineEdit* m_code = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_unit = nullptr;
    QLineEdit* m_stock = nullptr;
    QLineEdit* m_quantity = nullptr;
    QComboBox* m_reason = nullptr;
    QLineEdit* m_note = nullptr;
    QLabel* m_status = nullptr;
    ProductPicker* m_picker = nullptr;
    QTableWidget* m_grid = nullptr;
    QLineEdit* m_number = nullptr;
    QTableWidget* m_saved = nullptr;
    QLabel* m_total = nullptr;
};
