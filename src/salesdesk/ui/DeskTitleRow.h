#pragma once

#include "common/AppContext.h"
#include "salesdesk/OfflineTill.h"

#include <QPointer>

class SalesDraft;

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QStatusBar;

// The desk's first row: the company's name, the status line beside it (with the words
// about the server link), and the print heading labels measured for centring.
class DeskTitleRow : public QWidget
{
    Q_OBJECT
public:
    DeskTitleRow(AppContext ctx, const SalesDraft& draft, QWidget* parent);

    // The window adds its navigation to the row.
    QHBoxLayout* row() const { return m_row; }
    // The company's texts as the session holds them.
    void showCompanyTexts();
    QString companyName() const;
    // An empty text clears the status line.
    void showStatus(const QString& text);
    void clearStatus();
    // The warning for a product short of stock, in the status line: never in a box, which
    // would take the keys typed after the first digit of the quantity.
    void showStockWarning(const QString& name);

    // Tells, beside the status line, whether the till sells on the server or from its own
    // copy, and the sales it still holds; said only for a till on a server.
    void followTill(const OfflineTill* till);
    // The words for a till in `state` holding `unsent` sales, `refused` of them refused.
    static QString tillText(OfflineTill::State state, int unsent, int refused);

private:
    void showTill();
    void showLink();

    AppContext m_ctx;
    const SalesDraft& m_draft;
    QHBoxLayout* m_row = nullptr;
    QLabel* m_company = nullptr;
    QStatusBar* m_status = nullptr;
    QLabel* m_headerUnit = nullptr;
    QLabel* m_headerAddress = nullptr;
    QLabel* m_headerPhone = nullptr;
    QLabel* m_headerTitle = nullptr;
    QLabel* m_link = nullptr;
    QLabel* m_offline = nullptr;
    QPointer<const OfflineTill> m_till;
    bool m_hearing = true;
};
