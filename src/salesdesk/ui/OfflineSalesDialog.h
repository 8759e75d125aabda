#pragma once

#include <QDialog>
#include <QList>

#include "salesdesk/OfflineTill.h"

class Prompter;
class QLabel;
class QPushButton;
class QTableWidget;

// "未能上传的离线单": the sales this till made offline that the server refused, with the
// reason of each; the operator sends one again once its cause is mended (a product added
// back, a customer's name put right).
class OfflineSalesDialog : public QDialog
{
    Q_OBJECT
public:
    OfflineSalesDialog(Prompter& prompter, OfflineTill& till, QWidget* parent = nullptr);

    static OfflineSalesDialog* showOver(Prompter& prompter, OfflineTill& till, QWidget* desk);

public Q_SLOTS:
    void load();
    void retry(); // "重新上传"

protected:
    // The keys start on the list.
    void showEvent(QShowEvent* event) override;

private:
    void showReason();

    Prompter& m_prompter;
    OfflineTill& m_till;
    QList<OfflineTill::Held> m_sales;
    QTableWidget* m_grid = nullptr;
    QLabel* m_reason = nullptr;
    QLabel* m_counts = nullptr;
    QPushButton* m_retry = nullptr;
};

// At the start of a till on the server that holds sales from an earlier run: asks whether
// to send them now; sends them on Yes. On No they wait, and the desk's status line keeps
// saying so.
void offerUnsentSales(Prompter& prompter, OfflineTill& till, QWidget* desk);
