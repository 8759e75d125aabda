#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QLineEdit;

// "xiugaichaomi" (修改超级用户密码): the current name and password, the new ones.
class SuperPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SuperPasswordDialog(AppContext ctx, QWidget* parent = nullptr);

public Q_SLOTS:
    void confirm(); // "确 认"

private:
    AppContext m_ctx;
    QLineEdit* m_oldName = nullptr;     // Text1
    QLineEdit* m_oldPassword = nullptr; // Text2
    QLineEdit* m_newName = nullptr;     // Text3
    QLineEdit* m_newPassword = nullptr; // Text4
};
