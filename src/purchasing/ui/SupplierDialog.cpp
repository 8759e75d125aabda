/*
 * Builds the supplier details dialog: eight boxes for the supplier's fields beside a list of
 * banks, filled from the stored details of the short name passed in, and a save and a delete
 * button. Clicking or activating a bank copies its name into the bank box. Saving and deleting
 * both go through Suppliers with the session, show any notice the result carries, and close with
 * accept() only when the action was done; a deletion also sets the flag that deleted() reports.
 */
#include "purchasing/ui/SupplierDialog.h"

#include "common/Prompter.h"
#include "widgets/EnterKeys.h"
#include "datastore/Database.h"
#include "purchasing/Suppliers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

SupplierDialog::SupplierDialog(AppContext ctx, const QString& jianming, QWidget* parent)
    : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("gonghuodanwei"));
    setWindowTitle(tr("供货单位详细信息"));
    auto* grid = new QGridLayout(this);
    // The order of the captions is also the order of the values filled in below and of the fields
    // handed to save(): index 0 is the short name, 5 the bank, 7 the account number, so the three
    // lists must change together.
    const char* captions[] = {"简名：", "单位全名：", "电话：", "联系人：", "地址：", "开户银行：", "说明：", "银行账号："};
    for (int i = 0; i < 8; ++i) {
        m_boxes[i] = new QLineEdit(this);
        m_boxes[i]->setObjectName(QStringLiteral("Text%1").arg(i + 1));
        grid->addWidget(new QLabel(tr(captions[i]), this), i, 0, Qt::AlignRight);
        grid->addWidget(m_boxes[i], i, 1);
    }
    m_boxes[0]->setMinimumWidth(320);
    // The short name is the key: it is not changed here.
    m_boxes[0]->setReadOnly(true);
    m_banks = new QListWidget(this);
    m_banks->setObjectName(QStringLiteral("List1"));
    m_banks->addItems(Suppliers::banks());
    m_banks->setMaximumWidth(150);
    // The bank list spans all eight rows of the third column.
    grid->addWidget(m_banks, 0, 2, 8, 1);
    auto* row = new QHBoxLayout;
    auto* save = new QPushButton(tr("保存退出"), this);
    save->setObjectName(QStringLiteral("Command1"));
    auto* remove = new QPushButton(tr("删除此单位"), this);
    remove->setObjectName(QStringLiteral("Command2"));
    row->addStretch();
    row->addWidget(save);
    row->addWidget(remove);
    grid->addLayout(row, 8, 0, 1, 3);

    connect(m_banks, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { m_boxes[5]->setText(i->text()); });
    connect(m_banks, &QListWidget::itemActivated, this, [this](QListWidgetItem* i) { m_boxes[5]->setText(i->text()); });
    connect(save, &QPushButton::clicked, this, &SupplierDialog::saveAndClose);
    connect(remove, &QPushButton::clicked, this, &SupplierDialog::deleteSupplier);
    // Enter in a box goes on to the next one: the details are typed one after another, and
    // the dialog's default button would save and close after the first.
    installEnterKeys(this);

    // Set before the lookup so the short name shows even when no details are stored or the read
    // fails; the lookup itself uses the name as passed, not trimmed.
    m_boxes[0]->setText(jianming.trimmed());
    try {
        if (const auto d = Suppliers(m_ctx.db).details(jianming)) {
            const QString values[] = {d->jianming, d->quanming, d->dianhua, d->lianxiren,
                                      d->dizhi,    d->yinhang,  d->shuoming, d->zhanghao};
            for (int i = 0; i < 8; ++i)
                m_boxes[i]->setText(values[i]);
        }
    } catch (const DbError& e) {
        // A failed read is reported but the dialog still opens, with only the short name filled.
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

void SupplierDialog::saveAndClose()
{
    // The eight boxes go in caption order, so box 5 (possibly picked from the bank list) is the
    // bank.
    const ActionResult r = Suppliers(m_ctx.db, &m_ctx.session).save({m_boxes[0]->text(), m_boxes[1]->text(), m_boxes[2]->text(),
                                                       m_boxes[3]->text(), m_boxes[4]->text(), m_boxes[5]->text(),
                                                       m_boxes[6]->text(), m_boxes[7]->text()});
    if (!r.notice.isEmpty())
        m_ctx.prompter.inform(r.notice.text, r.notice.title, r.notice.icon);
    // When the save is refused the dialog stays open with the typed text, so it can be corrected.
    if (r.done)
        accept();
}

void SupplierDialog::deleteSupplier()
{
    const ActionResult r = Suppliers(m_ctx.db, &m_ctx.session).remove(m_boxes[0]->text());
    if (!r.notice.isEmpty())
        m_ctx.prompter.inform(r.notice.text, r.notice.title, r.notice.icon);
    if (!r.done)
        return;
    // Set only after a removal that was done, so a caller clears its own box only then.
    m_deleted = true;
    accept();
}
