/*
 * A single-instance dialog that deletes one document by its number. The button passes the typed
 * number to Corrections::deleteDocument and shows the notice it returns. The dialog stays open
 * afterwards for another number.
 */
#include "returns/ui/WrongDocumentDialog.h"

#include "common/Prompter.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "returns/Corrections.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPointer<WrongDocumentDialog>& openDialog()
{
    // The QPointer becomes null when the dialog is destroyed, so showSingle builds a new one next
    // time.
    static QPointer<WrongDocumentDialog> dialog;
    return dialog;
}

} // namespace

WrongDocumentDialog::WrongDocumentDialog(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("cuodanchuli"));
    setWindowTitle(tr("错单处理"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("删除错误的单据"), this);
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    // The heading is bold and five points larger than the label's default font.
    f.setPointSize(f.pointSize() + 5);
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    auto* warning = new QLabel(tr("注意：确认你输的编号是否是要删除的单据，确定删除后将不能恢复。"), this);
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: #b00000"));
    layout->addWidget(warning);
    layout->addWidget(new QLabel(tr("输入要删除的单据编号："), this));
    m_number = FormHelpers::box(QStringLiteral("Text1"), this);
    layout->addWidget(m_number);
    auto* buttons = new QHBoxLayout;
    QPushButton* remove = FormHelpers::button(QStringLiteral("Command1"), tr("确定删除"), this);
    QPushButton* close = FormHelpers::button(QStringLiteral("Command2"), tr("关  闭"), this);
    buttons->addWidget(remove);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(remove, &QPushButton::clicked, this, &WrongDocumentDialog::deleteDocument);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    installEnterKeys(this);
}

WrongDocumentDialog* WrongDocumentDialog::showOver(AppContext ctx, QWidget* parent)
{
    return FormHelpers::showSingle(openDialog(), [&] { return new WrongDocumentDialog(ctx, parent); });
}

void WrongDocumentDialog::deleteDocument()
{
    // No question is asked before the call; the red warning label is the only caution. The text is
    // passed untrimmed, and the number box keeps it afterwards.
    const auto r = Corrections(m_ctx.db, m_ctx.session).deleteDocument(m_number->text());
    m_ctx.prompter.inform(r.notice.text, r.notice.title, r.notice.icon);
}
