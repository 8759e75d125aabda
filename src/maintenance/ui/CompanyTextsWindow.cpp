/*
 * Builds the one "shuoming" dialog where the company name, the two slip note lines, the address
 * and the telephone are edited. The boxes are filled from CompanyTexts when the dialog is built,
 * and confirm hands the typed texts back to the same object to be stored. The name and both note
 * lines share the notes box, one per line, while address and telephone have their own boxes. A
 * refused save shows its notice and keeps the dialog open. A stored save only calls the Saved
 * callback, since confirm never closes the dialog.
 */
#include "maintenance/ui/CompanyTextsWindow.h"

#include "common/Prompter.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The QPointer turns null by itself when the window is destroyed, so the static never keeps a
// pointer to a closed window.
QPointer<CompanyTextsWindow>& openWindow()
{
    static QPointer<CompanyTextsWindow> window;
    return window;
}

} // namespace

CompanyTextsWindow::CompanyTextsWindow(AppContext ctx, Saved saved, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_saved(std::move(saved)), m_texts(ctx.db, ctx.session)
{
    setObjectName(QStringLiteral("shuoming"));
    setWindowTitle(tr("公司名称"));
    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(tr("修改发货单说明"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    auto* advice = new QLabel(tr("说明:(文字说明最多可写3行,每行不超过50个汉字,用回车键换行.)"), this);
    advice->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(advice);

    // Enter starts a new line here, as the advice says.
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("Text2"));
    m_notes->setTabChangesFocus(true);
    m_notes->setToolTip(tr("第1行是公司名称（显示在主窗口，打印在单据抬头），第2、3行打印在单据下方"));
    // Four line spacings plus a margin leave room for the three allowed lines; with a spacing of
    // 18 pixels the box is 18*4+16 = 88 pixels high.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 4 + 16);
    layout->addWidget(m_notes);

    auto* heading = new QGroupBox(tr("单据抬头（打印在公司名称下面，照原样打印）"), this);
    heading->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(heading);
    m_address = FormHelpers::box(QStringLiteral("Text3"), heading, tr("例如：地址：河西路88号"));
    m_phone = FormHelpers::box(QStringLiteral("Text4"), heading, tr("例如：电话：0371-5551234"));
    const QString captions[] = {tr("地址："), tr("电话：")};
    QLineEdit* const boxes[] = {m_address, m_phone};
    for (int r = 0; r < 2; ++r) {
        QLabel* caption = FormHelpers::caption(captions[r], heading, boxes[r]->toolTip());
        caption->setBuddy(boxes[r]);
        // The tooltip's example text doubles as the placeholder, so an empty box shows what
        // belongs in it.
        boxes[r]->setPlaceholderText(boxes[r]->toolTip());
        grid->addWidget(caption, r, 0);
        grid->addWidget(boxes[r], r, 1);
        enterMovesOn(boxes[r]);
    }
    layout->addWidget(heading);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* ok = FormHelpers::button(QStringLiteral("Command1"), tr("确 定"), this);
    QPushButton* close = FormHelpers::button(QStringLiteral("Command2"), tr("关 闭"), this);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CompanyTextsWindow::confirm);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // The width is fixed at 560, and the height comes from the layout once every widget has been
    // added.
    resize(560, sizeHint().height());

    // When reading fails, the error is shown and the boxes stay empty, but the dialog is still
    // built and opened.
    try {
        const CompanyTexts::Texts texts = m_texts.open();
        m_notes->setPlainText(CompanyTexts::noteBoxText(texts));
        m_address->setText(texts.address);
        m_phone->setText(texts.phone);
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

CompanyTextsWindow* CompanyTextsWindow::showOver(AppContext ctx, QWidget* desk, Saved saved)
{
    // The factory captures by reference, which holds because showSingle runs it before this
    // function returns; saved is moved only if a new window is actually built.
    return FormHelpers::showSingle(openWindow(),
                                   [&] { return new CompanyTextsWindow(ctx, std::move(saved), desk); });
}

void CompanyTextsWindow::confirm()
{
    const ActionResult r = m_texts.save(m_notes->toPlainText(), m_address->text(), m_phone->text());
    // A refused save keeps the typed texts on screen so they can be corrected and confirmed again.
    if (!r.done) {
        show(m_ctx.prompter, r.notice);
        return;
    }
    // The callback is the only signal to the rest of the program that the texts changed.
    if (m_saved)
        m_saved();
}
