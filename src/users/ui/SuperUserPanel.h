#pragma once

#include "common/AppContext.h"

#include <QDialog>
#include <functional>

class QPushButton;

// "chaojiguanli" (超级用户管理): the maintenance functions behind the inventory window's
// "管理员" menu. Buttons whose screen another part of the program provides are wired
// through registerScreen(); until one is registered the button says which screen is
// missing.
class SuperUserPanel : public QDialog
{
    Q_OBJECT
public:
    explicit SuperUserPanel(AppContext ctx, QWidget* parent = nullptr);

    // Shows the panel modally over `parent`.
    static void openModal(AppContext ctx, QWidget* parent);

    using ScreenOpener = std::function<void(AppContext ctx, QWidget* panel)>;
    // button: Command3, Command2, Command8, Command10, Command11, Command9, Command12.
    static void registerScreen(const QString& button, ScreenOpener opener);

    // The message of a button whose screen is not installed.
    static QString missingText(const QString& caption);

public Q_SLOTS:
    void changePassword(); // "改超级密码"
    void openPersonnel();  // "员工管理"
    void clearDatabase();  // "清空数据库"

private:
    void openRegistered(const QString& button, const QString& caption);

    AppContext m_ctx;
};
