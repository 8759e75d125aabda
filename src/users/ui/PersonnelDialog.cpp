/*
 * Manages operators, administrators, staff and shippers from one dialog. Each section's button
 * runs one `Personnel` action and hands the result to `act`. `act` shows any notice and, on
 * success, clears that section's boxes, unchecks the admin box and rebinds the lists through
 * `rebind`. The operator and administrator tables sit in a group that stays hidden until "查看"
 * toggles it. The remaining buttons open the credits dialog modally and the performance and
 * special-processing screens through their `showOver`.
 */
#include "users/ui/PersonnelDialog.h"

#include "common/Prompter.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "masterdata/ProductCatalog.h"
#include "reports/ui/PerformanceWindow.h"
#include "returns/ui/SpecialProcessingDialog.h"
#include "users/Personnel.h"
#include "users/ui/CreditsDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::button;

PersonnelDialog::PersonnelDialog(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("renyuanguanli"));
    setWindowTitle(tr("人员管理"));
    auto* top = new QHBoxLayout(this);

    // The lists, shown by "查看".
    m_lists = new QGroupBox(this);
    auto* lists = new QVBoxLayout(m_lists);
    // Adds a caption and a read-only table to the hidden group. It writes the new model into the
    // member passed by reference, and the model is parented to its view.
    const auto table = [this, lists](const QString& caption, QSqlQueryModel*& model, const QString& name) {
        lists->addWidget(new QLabel(caption, m_lists));
        auto* view = new QTableView(m_lists);
        view->setObjectName(name);
        view->setTabKeyNavigation(false); // Tab goes on to the sections
        model = new QSqlQueryModel(view);
        view->setModel(model);
        view->horizontalHeader()->setStretchLastSection(true);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        lists->addWidget(view);
    };
    table(tr("电脑操作员信息"), m_operators, QStringLiteral("DataGrid1"));
    table(tr("管理员信息"), m_administrators, QStringLiteral("DataGrid2"));
    m_lists->setMinimumWidth(180);
    m_lists->setVisible(false);
    top->addWidget(m_lists, 2);

    auto* sections = new QGridLayout;
    // Builds one group box of named line edits followed by its button. It appends each box to the
    // caller's list in caption order, so index 0 is always the first caption.
    const auto section = [this](const QString& title, const QStringList& captions, const QStringList& names,
                                const QString& buttonName, const QString& buttonCaption,
                                QList<QLineEdit*>* boxes) {
        auto* group = new QGroupBox(title, this);
        auto* form = new QFormLayout(group);
        form->setVerticalSpacing(3); // the sections stack three high: kept within a small screen
        for (int i = 0; i < captions.size(); ++i) {
            QLineEdit* e = box(names[i], group);
            // The prefix test masks "密码：" but not "原姓名" or "新姓名".
            if (captions[i].startsWith(tr("密码")))
                e->setEchoMode(QLineEdit::Password);
            form->addRow(captions[i], e);
            *boxes << e;
        }
        QPushButton* b = button(buttonName, buttonCaption, group);
        form->addRow(b);
        return std::make_pair(group, b);
    };
    const QString name = tr("姓名：");
    const QString password = tr("密码：");

    // Each list is filled by `section` before the lambdas below copy it, so the copies hold the
    // same box pointers.
    QList<QLineEdit*> addOp, delOp, change, delAdmin, addStaff, delShipper;
    auto [addOpBox, addOpButton] = section(tr("增加电脑操作员"), {name, password},
                                           {QStringLiteral("Text1"), QStringLiteral("Text2")},
                                           QStringLiteral("Command1"), tr("确认增加"), &addOp);
    // Added to the section's form layout, so the note appears below the button.
    addOpBox->layout()->addWidget(new QLabel(tr("（操作员权限只能操作“销售管理”里的功能）"), addOpBox));
    auto [delOpBox, delOpButton] = section(tr("删除电脑操作员"), {name, password},
                                           {QStringLiteral("Text3"), QStringLiteral("Text4")},
                                           QStringLiteral("Command2"), tr("确认删除"), &delOp);
    auto [changeBox, changeButton] =
        section(tr("修改操作员密码"), {tr("原姓名"), password, tr("新姓名"), password},
                {QStringLiteral("Text5"), QStringLiteral("Text6"), QStringLiteral("Text7"), QStringLiteral("Text8")},
                QStringLiteral("Command3"), tr("确认修改"), &change);
    m_makeAdmin = new QCheckBox(tr("定为普通管理员"), changeBox);
    m_makeAdmin->setObjectName(QStringLiteral("Check1"));
    // Rows 0–3 are the four boxes, so inserting at 4 and then 5 puts the check box and its hint
    // above the button, which moves to row 6.
    static_cast<QFormLayout*>(changeBox->layout())->insertRow(4, m_makeAdmin);
    auto* adminHint = new QLabel(tr("定为管理员（设定后此管理员权限能查看商品进货价）"), changeBox);
    adminHint->setWordWrap(true);
    static_cast<QFormLayout*>(changeBox->layout())->insertRow(5, adminHint);
    // Made after its button, the check box is put back before it in the Tab order.
    setTabOrder(change[3], m_makeAdmin);
    setTabOrder(m_makeAdmin, changeButton);
    auto [delAdminBox, delAdminButton] = section(tr("删除管理员"), {name, password},
                                                 {QStringLiteral("Text9"), QStringLiteral("Text10")},
                                                 QStringLiteral("Command4"), tr("确认删除"), &delAdmin);
    auto [addStaffBox, addStaffButton] = section(tr("新增员工"), {name}, {QStringLiteral("Text11")},
                                                 QStringLiteral("Command5"), tr("确认增加"), &addStaff);
    auto* delStaffBox = new QGroupBox(tr("删除员工"), this);
    auto* delStaffLayout = new QVBoxLayout(delStaffBox);
    delStaffLayout->addWidget(new QLabel(tr("员工名单"), delStaffBox));
    delStaffLayout->addWidget(new QLabel(tr("（以下员工将参加业绩考核）"), delStaffBox));
    m_staff = new QListWidget(delStaffBox);
    m_staff->setObjectName(QStringLiteral("List1"));
    delStaffLayout->addWidget(m_staff);
    QPushButton* delStaffButton = button(QStringLiteral("Command6"), tr("确认删除"), delStaffBox);
    delStaffLayout->addWidget(delStaffButton);
    auto [delShipperBox, delShipperButton] = section(tr("删除发货人"), {name}, {QStringLiteral("Text12")},
                                                     QStringLiteral("Command7"), tr("确认删除"), &delShipper);

    sections->addWidget(addOpBox, 0, 0);
    sections->addWidget(delOpBox, 1, 0);
    // The change section spans rows 0–1 of the middle column, and staff removal spans rows 0–1 of
    // the right column. Row 2 takes the three smaller sections.
    sections->addWidget(changeBox, 0, 1, 2, 1);
    sections->addWidget(delAdminBox, 2, 0);
    sections->addWidget(addStaffBox, 2, 1);
    sections->addWidget(delStaffBox, 0, 2, 2, 1);
    sections->addWidget(delShipperBox, 2, 2);

    auto* right = new QVBoxLayout;
    right->addLayout(sections);
    auto* more = new QHBoxLayout;
    QPushButton* look = button(QStringLiteral("Command8"), tr("查看"), this);
    QPushButton* credits = button(QStringLiteral("Command9"), tr("业绩管理"), this);
    QPushButton* stats = button(QStringLiteral("Command10"), tr("业绩查询"), this);
    QPushButton* special = button(QStringLiteral("Command11"), tr("特别处理"), this);
    for (QPushButton* b : {look, credits, stats, special})
        more->addWidget(b);
    right->addLayout(more);
    top->addLayout(right, 5);

    connect(addOpButton, &QPushButton::clicked, this,
            [=, this] { act(Personnel(m_ctx.db, m_ctx.session).addOperator(addOp[0]->text(), addOp[1]->text()), addOp); });
    connect(delOpButton, &QPushButton::clicked, this, [=, this] {
        act(Personnel(m_ctx.db, m_ctx.session).deleteOperator(delOp[0]->text(), delOp[1]->text()), delOp);
    });
    connect(changeButton, &QPushButton::clicked, this, [=, this] {
        act(Personnel(m_ctx.db, m_ctx.session)
                .changeOperator(change[0]->text(), change[1]->text(), change[2]->text(), change[3]->text(),
                                m_makeAdmin->isChecked()),
            change);
    });
    connect(delAdminButton, &QPushButton::clicked, this, [=, this] {
        act(Personnel(m_ctx.db, m_ctx.session).deleteAdministrator(delAdmin[0]->text(), delAdmin[1]->text()),
            delAdmin);
    });
    connect(addStaffButton, &QPushButton::clicked, this,
            [=, this] { act(Personnel(m_ctx.db, m_ctx.session).addStaff(addStaff[0]->text()), addStaff); });
    connect(delStaffButton, &QPushButton::clicked, this, [this] {
        // With no staff chosen, an empty name is passed, and `deleteStaff` decides what to report.
        // No boxes are cleared because the list is empty.
        const QString chosen = m_staff->currentItem() ? m_staff->currentItem()->text() : QString();
        act(Personnel(m_ctx.db, m_ctx.session).deleteStaff(chosen), {});
    });
    connect(delShipperButton, &QPushButton::clicked, this, [=, this] {
        act(Personnel(m_ctx.db, m_ctx.session).deleteShipper(delShipper[0]->text()), delShipper);
    });
    // Each click flips the group between shown and hidden.
    connect(look, &QPushButton::clicked, this, [this] { m_lists->setVisible(!m_lists->isVisible()); });
    connect(credits, &QPushButton::clicked, this, [this] {
        // Built on the stack and run with `exec`, so this dialog waits until the credits dialog
        // closes.
        CreditsDialog dialog(m_ctx, this);
        dialog.exec();
    });
    connect(stats, &QPushButton::clicked, this, [this] { PerformanceWindow::showOver(m_ctx, this); });
    connect(special, &QPushButton::clicked, this, [this] { SpecialProcessingDialog::showOver(m_ctx, this); });
    installEnterKeys(this);
    rebind();
}

void PersonnelDialog::act(const ActionResult& outcome, const QList<QLineEdit*>& boxes)
{
    // An empty notice text shows nothing, so an action may succeed silently.
    if (!outcome.notice.text.isEmpty())
        m_ctx.prompter.inform(outcome.notice.text, outcome.notice.title, outcome.notice.icon);
    if (!outcome.done)
        return;
    for (QLineEdit* e : boxes)
        e->clear();
    // Unchecked after any successful action, not only a change of operator.
    m_makeAdmin->setChecked(false);
    rebind();
}

void PersonnelDialog::rebind()
{
    try {
        // Both models are re-queried, then the staff list is cleared before it is refilled so
        // names are not doubled. A `DbError` part way skips the remaining steps.
        for (auto [model, list] : {std::make_pair(m_operators, Personnel::operators()),
                                   std::make_pair(m_administrators, Personnel::administrators())})
            model->setQuery(ProductCatalog(m_ctx.db).open(list));
        m_staff->clear();
        for (const QString& name : Personnel(m_ctx.db, m_ctx.session).staffNames())
            m_staff->addItem(name);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}
