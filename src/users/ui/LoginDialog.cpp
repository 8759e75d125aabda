/*
 * Runs the login form. Enter moves from the name to the password and then to the confirm button,
 * through an event filter on the two boxes. `confirm` asks the dialog's `LoginService` to check
 * the pair and shows each message it returns. On success it accepts the dialog and emits
 * `loggedIn`. When the attempts are used up, or the user cancels, it rejects the dialog and emits
 * `quitRequested`. A hint below the form comes from the service for the data folder's initial
 * account, and the hint is hidden when there is no text.
 */
#include "users/ui/LoginDialog.h"

#include "common/Prompter.h"
#include "widgets/ClickLabel.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginDialog::LoginDialog(AppContext ctx, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_service(ctx.db, ctx.session)
{
    setObjectName(QStringLiteral("zhuce"));
    setWindowTitle(tr("系统登录"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* title = new QLabel(tr("系 统 登 录"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont tf = title->font();
    tf.setPointSize(18);
    tf.setBold(true);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text1"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Text2"));
    m_password->setEchoMode(QLineEdit::Password);
    m_name->installEventFilter(this);
    m_password->installEventFilter(this);

    auto* form = new QFormLayout;
    form->addRow(tr("用户姓名："), m_name);
    form->addRow(tr("密  码："), m_password);

    m_ok = new QPushButton(tr("确 认"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    // Neither button is an auto-default, so Enter in a box does not click one through `QDialog`.
    // Enter is handled by the event filter and `enterPressesButtons` instead.
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(tr("取 消"), this);
    m_cancel->setObjectName(QStringLiteral("Command2"));
    m_cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();

    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("Label4"));
    m_hint->setText(m_service.hintText(ctx.folder.initialAccount()));
    m_hint->setVisible(!m_hint->text().isEmpty());

    // Kept in its place; re-registering Windows components has no meaning here.
    auto* init = new ClickLabel(tr("初始化"), this);
    init->setObjectName(QStringLiteral("Label5"));
    QFont small = init->font();
    small.setPointSize(8);
    init->setFont(small);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_hint, 1);
    bottom->addWidget(init);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->addLayout(bottom);
    setMinimumWidth(360);

    enterPressesButtons(this);
    connect(m_ok, &QPushButton::clicked, this, &LoginDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &LoginDialog::reject);
    m_name->setFocus();
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the name box clears the password and moves to it. Enter in the password box
        // moves focus to confirm without pressing it. Returning true keeps the key from reaching
        // the box or the dialog.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == m_name) {
                m_password->clear();
                m_password->setFocus();
            } else if (watched == m_password) {
                m_ok->setFocus();
            }
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == m_password) {
        // A mouse press in the password box clears it. The event is not consumed, so the click
        // still places the caret.
        m_password->clear();
    }
    return QDialog::eventFilter(watched, event);
}

void LoginDialog::confirm()
{
    LoginService::Result r;
    try {
        r = m_service.check(m_name->text(), m_password->text());
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        // The dialog stays open after a database error, so the user can try again.
        return;
    }
    for (const QString& m : r.messages)
        m_ctx.prompter.inform(m, tr("警告"), Prompter::Icon::Exclamation);
    switch (r.outcome) {
    case LoginService::Outcome::Success:
        // The dialog is closed before `loggedIn` fires, so its receivers never see the login still
        // open.
        accept();
        Q_EMIT loggedIn();
        break;
    case LoginService::Outcome::Exhausted:
        // Calls the base `reject`, not the override, so `quitRequested` fires once rather than
        // twice.
        QDialog::reject();
        Q_EMIT quitRequested();
        break;
    case LoginService::Outcome::Failed:
    // Both outcomes leave the dialog open for another attempt.
    case LoginService::Outcome::NoUsers:
        break;
    }
}

void LoginDialog::reject()
{
    QDialog::reject();
    Q_EMIT quitRequested();
}
