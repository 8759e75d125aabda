#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QLineEdit;

// "cuodanchuli" (错单处理): removes a wrongly issued sales document completely.
class WrongDocumentDialog : public QDialog
{
    Q_OBJECT
public:
    explicit WrongDocumentDialog(AppContext ctx, QWidget* parent = nullptr);
    static WrongDocumentDialog* showOver(AppContext ctx, QWidget* parent);

public Q_SLOTS:
    void deleteDocument(); // "确定删除"

private:
    AppContext m_ctx;
    QLineEdit* m_number = nullptr; // Text1
};
