#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QComboBox;
class QStandardItemModel;

// "yejiguanli" (业绩管理): the staff member each document of a month is credited to,
// edited in the grid and stored by "修改业绩确定".
class CreditsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CreditsDialog(AppContext ctx, QWidget* parent = nullptr);

public Q_SLOTS:
    void load();    // the chosen month
    void confirm(); // "修改业绩确定"

private:
    AppContext m_ctx;
    QComboBox* m_month = nullptr; // DataCombo1
    QStandardItemModel* m_model = nullptr;
};
