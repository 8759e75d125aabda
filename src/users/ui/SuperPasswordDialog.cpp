/*
 * Changes the super user's name and password. Two groups of boxes take the current pair and the
 * new pair. `confirm` passes all four texts to `SuperUser::changePassword` and always shows the
 * notice it returns. It then accepts on success, stays open when a new field is blank, and rejects
 * otherwise.
 */
#include "users/ui/SuperPasswordDialog.h"

#include "common/Prompter.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "users/SuperUser.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::button;

SuperPasswordDialog::SuperPasswordDialog(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("xiugaichaomi"));
    setWindowTitle(tr("修改超级用户密码"));
    auto* layout = new QVBoxLayout(this);
    // Builds one titled group and writes its two new boxes into the members passed by reference.
    // The password box is masked.
    const auto part = [this, layout](const QString& title, QLineEdit*& name, QLineEdit*& password,
                                     const QString& nameBox, const QString& passwordBox) {
        auto* group = new QGroupBox(title, this);
        auto* form = new QFormLayout(group);
        name = box(nameBox, group);
        password = box(passwordBox, group);
        password->setEchoMode(QLineEdit::Password);
        form->addRow(tr("超级用户姓名："), name);
        form->addRow(tr("密  码："), password);
        layout->addWidget(group);
    };
    part(tr("请输入原超级用户密码："), m_oldName, m_oldPassword, QStringLiteral("Text1"), QStringLiteral("Text2"));
    part(tr("请输入新超级用户密码："), m_newName, m_newPassword, QStringLiteral("Text3"), QStringLiteral("Text4"));
    auto* buttons = new QHBoxLayout;
    QPushButton* ok = button(QStringLiteral("Command1"), tr("确 认"), this);
    QPushButton* cancel = button(QStringLiteral("Command2"), tr("取 消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &SuperPasswordDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    installEnterKeys(this);
}

void SuperPasswordDialog::confirm()
{
    const auto r = SuperUser(m_ctx.db, m_ctx.session)
                       .changePassword(m_oldName->text(), m_oldPassword->text(), m_newName->text(),
                                       m_newPassword->text());
    m_ctx.prompter.inform(r.notice.text, r.notice.title, r.notice.icon);
    // An empty new name or password is put right in place; any other attempt closes.
    if (!r.done && (m_newName->text().trimmed().isEmpty() || m_newPassword->text().trimmed().isEmpty()))
        return;
    // A new password of only spaces trims to empty, so the dialog stays open. A wrong current
    // password with both new fields filled closes it by `reject`.
    if (r.done)
        accept();
    else
        reject();
}
