#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

// "供货单位详细信息" (`gonghuodanwei`): the details of the supplier named in the
// purchasing window's supplier box.
class SupplierDialog : public QDialog
{
    Q_OBJECT
public:
    SupplierDialog(AppContext ctx, const QString& jianming, QWidget* parent = nullptr);

    // The supplier was deleted ("删除此单位").
    bool deleted() const { return m_deleted; }

public Q_SLOTS:
    void saveAndClose();   // Command1 "保存退出"
    void deleteSupplier(); // Command2 "删除此单位"

private:
    AppContext m_ctx;
    QLineEdit* m_boxes[8] = {}; // Text1 … Text8
    QListWidget* m_banks = nullptr; // List1
    bool m_deleted = false;
};
