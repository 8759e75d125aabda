#pragma once

#include "common/AppContext.h"
#include "common/PrintCanvas.h"
#include "inventory/StockCount.h"

#include <QMainWindow>

#include <functional>

class CountEntryPanel;
class CountReviewPanel;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

// "库存盘点": the list of counts and, for the chosen one, the counting (scan box, typed
// quantities, the lines of this counter or of all), the review, posting, abandoning, the
// count sheet and the posted result on paper, PDF or .xlsx. Follows the other tills' lines.
class StockCountWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit StockCountWindow(AppContext ctx, QWidget* parent = nullptr);

    // Shows the one count window over `parent`, raising it when it is already open.
    static StockCountWindow* showOver(AppContext ctx, QWidget* parent);

    QString currentNumber() const;
    void choose(const QString& number);

    // What "新建盘点" asks: the scope and the blind setting, or nothing when cancelled.
    // The default shows NewCountDialog.
    using ScopeAsker = std::function<bool(QWidget* parent, const QList<StockCount::Category>& categories,
                                          CountScope* scope, bool* blind)>;
    void setScopeAsker(ScopeAsker asker) { m_askScope = std::move(asker); }
    // Where a PDF goes; the default asks with the save dialog.
    void setPdfPathChooser(std::function<QString(const QString& documentName)> chooser)
    {
        m_pdfPath = std::move(chooser);
    }

public Q_SLOTS:
    void newCount();    // "新建盘点"
    void post();        // "过账"
    void abandon();     // "放弃盘点"
    void printSheet();  // "打印盘点表"
    void printResult(); // "打印盘点结果"
    void exportExcel(); // "导出Excel"
    void showReview();  // the review tab

private:
    QWidget* buildBody();
    void wire();
    void reloadCounts();
    void showChosen();
    void showLines();
    void enter(const QString& product);
    void output(const ListSheet& sheet, const QString& documentName);
    void databaseError(const QString& text);
    std::optional<CountInfo> chosenCount() const;

    AppContext m_ctx;
    ScopeAsker m_askScope;
    std::function<QString(const QString&)> m_pdfPath;
    QTableWidget* m_counts = nullptr;   // Grid_pandian
    QLabel* m_chosen = nullptr;         // Label_pandian
    QTabWidget* m_tabs = nullptr;       // Tab_pandian
    CountEntryPanel* m_entry = nullptr;
    CountReviewPanel* m_review = nullptr;
    QComboBox* m_output = nullptr;      // Combo_shuchu: 打印, 预览, PDF文件
    QPushButton* m_new = nullptr;       // Command_xinjian
    QPushButton* m_post = nullptr;      // Command_guozhang
    QPushButton* m_abandon = nullptr;   // Command_fangqi
    QPushButton* m_printSheet = nullptr;  // Command_dayinbiao
    QPushButton* m_printResult = nullptr; // Command_dayinjieguo
    QPushButton* m_export = nullptr;    // Command_daochu
    QPushButton* m_close = nullptr;     // Command_guanbi
};
