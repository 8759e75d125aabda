#pragma once

#include "reports/ui/QueryFrame.h"

#include <optional>

class QLabel;
class QPushButton;
class SalesQuery;
struct SalesQueryType;

// "chaxun2" (数 据 查 询 (对帐）): committed sales lines by one of fourteen query types
// (QueryType), with their total, the statement print and the exports.
class SalesQueryWindow : public QueryFrame
{
    Q_OBJECT
public:
    SalesQueryWindow(AppContext ctx, int queryType, QWidget* parent = nullptr);

    // Opens a fresh screen for the session's QueryType, modal over the desk.
    static SalesQueryWindow* showOver(AppContext ctx, QWidget* desk);

public Q_SLOTS:
    void runQuery();                    // "查询"
    void printStatement();              // "打印"
    void exportRows(bool withPictures); // "输出数据" / "输出数据(图)"

private:
    // Runs the query with its messages; false when it was refused or failed.
    bool query();
    // Another till committed: the lists, and the rows and total of the selection shown.
    void reread();
    // The total of the rows shown (m_shown), under the grid once added up.
    void showTotal(const SalesQuery& service);
    void productTyped(const QString& text);
    void showResultButtons(bool shown);
    bool ready();

    // The selection whose rows the grid shows: print and export carry these rows,
    // whatever the boxes hold by then.
    struct Shown
    {
        QString first;
        QString second;
    };
    std::optional<Shown> m_shown;
    bool m_listed = false; // the grid holds the rows of m_shown
    const SalesQueryType* m_type = nullptr;
    bool m_filtering = false;
    Selector m_first;
    Selector m_second;
    QLabel* m_total = nullptr; // Label4
    QPushButton* m_print = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_exportPictures = nullptr;
};
