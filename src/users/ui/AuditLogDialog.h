#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QLineEdit;
class QSqlQueryModel;
class QTableView;

// "操作记录": the audit log between two dates, newest first, with print and export.
class AuditLogDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AuditLogDialog(AppContext ctx, QWidget* parent = nullptr);
    static AuditLogDialog* showOver(AppContext ctx, QWidget* parent);

public Q_SLOTS:
    void query();       // "查询"
    void printLog();    // "打印"
    void exportLog();   // "数据输出"

private:
    // Reads the shown range again, keeping the chosen row and the scroll position.
    void reload();
    // Both dates empty or "yyyy-mm-dd"; otherwise says so.
    bool datesTyped();

    AppContext m_ctx;
    QLineEdit* m_from = nullptr; // Text1
    QLineEdit* m_to = nullptr;   // Text2
    QSqlQueryModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    // The range the list shows: a notice reads it again, not half-typed dates.
    QString m_shownFrom;
    QString m_shownTo;
};
