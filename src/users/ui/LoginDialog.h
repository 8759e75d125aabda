/*
 * Declares the login dialog. It checks a name and password through its own `LoginService` and
 * reports the result only by signals, `loggedIn` or `quitRequested`.
 */
#pragma once

#include "common/AppContext.h"
#include "users/LoginService.h"

#include <QDialog>

class QLineEdit;
class QLabel;
class QPushButton;

// The login screen "系统登录" (zhuce).
class LoginDialog : public QDialog
{
    Q_OBJECT
public:
    explicit LoginDialog(AppContext ctx, QWidget* parent = nullptr);

    // The count is kept by the service and not the dialog, so it covers every check made through
    // this dialog.
    int failures() const { return m_service.failures(); }

Q_SIGNALS:
    void loggedIn();
    // Cancelled or three failures: the program ends.
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void confirm();

    AppContext m_ctx;
    LoginService m_service;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_hint = nullptr;
};
