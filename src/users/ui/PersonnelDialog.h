#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QSqlQueryModel;
struct ActionResult;

// "renyuanguanli" (人员管理): operators, administrators, staff and shippers, and the
// performance screens. Lists show names and roles, never a password.
class PersonnelDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PersonnelDialog(AppContext ctx, QWidget* parent = nullptr);

private:
    void act(const ActionResult& outcome, const QList<QLineEdit*>& boxes);
    void rebind();

    AppContext m_ctx;
    QGroupBox* m_lists = nullptr;
    QSqlQueryModel* m_operators = nullptr;
    QSqlQueryModel* m_administrators = nullptr;
    QListWidget* m_staff = nullptr; // List1
    QCheckBox* m_makeAdmin = nullptr;
};
