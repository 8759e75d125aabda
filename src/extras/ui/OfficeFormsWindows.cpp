/*
 * Three dialogs print the papers filled in by hand: a blank document of the chosen slip type, the
 * letterhead and the office supplies requisition. Each builds its widgets and a row of print and
 * close buttons, then hands PrintButtons::wire a callback that returns the job: a drawing
 * function, its paper and a title. showOver keeps one pointer per window type and passes it to
 * FormHelpers::showSingle. The blank-document window writes the session's DefaultSlipType when an
 * option is clicked, and restoreDefaults puts it and PaperFormat back from the stored print
 * settings when the window is built and whenever it finishes.
 */
#include "extras/ui/OfficeFormsWindows.h"

#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "datastore/Database.h"
#include "extras/OfficeForms.h"
#include "extras/ui/PrintButtons.h"
#include "maintenance/PrintSettings.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// One static pointer per window type; QPointer becomes null when its window is destroyed.
template <class Window> QPointer<Window>& openWindow()
{
    static QPointer<Window> window;
    return window;
}

QHBoxLayout* buttonRow(QDialog* dialog, QPushButton* print, const QString& closeText)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(print);
    QPushButton* close = FormHelpers::button(QStringLiteral("Command2"), closeText, dialog);
    row->addWidget(close);
    // Closing by this button rejects the dialog, which emits finished and so, for the
    // blank-document window, restores its defaults.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

} // namespace

// ---------------------------------------------------------------------------------------

BlankFormsWindow::BlankFormsWindow(AppContext ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName(QStringLiteral("yingyong"));
    setWindowTitle(tr("单据类型"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(tr("选择单据类型"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* options = new QVBoxLayout(frame);
    const QStringList texts = OfficeForms::blankOptions();
    // Option i gets object name Option{i + 1} and sets the slip type slipTypeOf(i);
    // restoreDefaults relies on optionOf giving back the same index.
    for (int i = 0; i < texts.size(); ++i) {
        auto* option = new QRadioButton(texts.at(i), frame);
        option->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        options->addWidget(option);
        m_options << option;
        connect(option, &QRadioButton::clicked, this,
                [this, i] { m_ctx.session.DefaultSlipType = OfficeForms::slipTypeOf(i); });
    }
    layout->addWidget(frame);
    QPushButton* print = FormHelpers::button(QStringLiteral("Command1"), tr("打  印"), this);
    QHBoxLayout* row = buttonRow(this, print, tr("关  闭"));
    layout->addLayout(row);
    // The callback reads the session only when printing and copies the values into the drawing
    // lambda, so later session changes do not alter a job already made. A paper without a blank
    // document, or without a format, is refused with a prompt.
    PrintButtons::wire(ctx, this, row, print, [this]() -> std::optional<PrintButtons::Job> {
        const Session& s = m_ctx.session;
        const auto paper = paperFormatFor(s.PaperFormat);
        if (!OfficeForms::hasBlankDocument(s.PaperFormat) || !paper) {
            m_ctx.prompter.inform(tr("空白单据只能打印在210x90或210x140的纸上，请先在“打印表格设置”中选择。"), tr("提示"),
                                  Prompter::Icon::Stop);
            return std::nullopt;
        }
        const OfficeForms::Heading heading = OfficeForms::Heading::of(s);
        const QString code = s.PaperFormat, title = s.DefaultSlipType, note = s.NoteLine2;
        return PrintButtons::Job{[=](PrintCanvas& c) { OfficeForms::drawBlankDocument(c, code, heading, title, note); },
                                 *paper, title.simplified()};
    });
    // Closing in any way gives the desk its stored settings back.
    connect(this, &QDialog::finished, this, &BlankFormsWindow::restoreDefaults);
    enterPressesButtons(this);
    // Called once here as well, so the checked option matches the stored slip type when the window
    // opens.
    restoreDefaults();
}

BlankFormsWindow* BlankFormsWindow::showOver(AppContext ctx, QWidget* desk)
{
    return FormHelpers::showSingle(openWindow<BlankFormsWindow>(), [&] { return new BlankFormsWindow(ctx, desk); });
}

void BlankFormsWindow::restoreDefaults()
{
    try {
        // If reading fails, the error is shown and the session and options are left as they were.
        const PrintSettings::Values stored = PrintSettings::read(m_ctx.db);
        m_ctx.session.PaperFormat = stored.paperFormat;
        m_ctx.session.DefaultSlipType = stored.slipType;
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return;
    }
    // With -1, no option is changed; the previous check stays as it was.
    const int option = OfficeForms::optionOf(m_ctx.session.DefaultSlipType);
    if (option >= 0)
        m_options.at(option)->setChecked(true);
}

// ---------------------------------------------------------------------------------------

LetterheadWindow::LetterheadWindow(AppContext ctx, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dayin7"));
    setWindowTitle(tr("公司信笺"));
    auto* layout = new QVBoxLayout(this);
    // The heading is read once, when the window is built: the labels and the printed letterhead
    // both show it as it was then, since the job captures it by value.
    const OfficeForms::Heading h = OfficeForms::Heading::of(ctx.session);
    const QString texts[] = {h.unitName, h.address, h.phone};
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(texts[i], this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setAlignment(Qt::AlignCenter);
        if (i == 0) {
            QFont f = label->font();
            f.setPointSize(f.pointSize() + 6);
            f.setBold(true);
            label->setFont(f);
        }
        layout->addWidget(label);
    }
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    layout->addWidget(rule);
    QPushButton* print = FormHelpers::button(QStringLiteral("Command1"), tr("打印信笺"), this);
    QHBoxLayout* row = buttonRow(this, print, tr("关  闭"));
    layout->addLayout(row);
    PrintButtons::wire(ctx, this, row, print, [h]() -> std::optional<PrintButtons::Job> {
        return PrintButtons::Job{[h](PrintCanvas& c) { OfficeForms::drawLetterhead(c, h); },
                                 OfficeForms::letterheadPaper(), tr("公司信笺")};
    });
    enterPressesButtons(this);
    resize(520, sizeHint().height());
}

LetterheadWindow* LetterheadWindow::showOver(AppContext ctx, QWidget* desk)
{
    return FormHelpers::showSingle(openWindow<LetterheadWindow>(), [&] { return new LetterheadWindow(ctx, desk); });
}

// ---------------------------------------------------------------------------------------

RequisitionWindow::RequisitionWindow(AppContext ctx, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dayin8"));
    setWindowTitle(tr("打印办公用品申领单"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(tr("办公用品申领单"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    QPushButton* print = FormHelpers::button(QStringLiteral("Command1"), tr("打  印"), this);
    QHBoxLayout* row = buttonRow(this, print, tr("返  回"));
    layout->addLayout(row);
    // Copied at construction, so printing uses the unit name as it was when the window opened.
    const QString unitName = ctx.session.PrintUnitName;
    PrintButtons::wire(ctx, this, row, print, [unitName]() -> std::optional<PrintButtons::Job> {
        return PrintButtons::Job{[unitName](PrintCanvas& c) { OfficeForms::drawRequisition(c, unitName); },
                                 OfficeForms::requisitionPaper(), tr("办公用品申领单")};
    });
    enterPressesButtons(this);
    resize(420, sizeHint().height());
}

RequisitionWindow* RequisitionWindow::showOver(AppContext ctx, QWidget* desk)
{
    return FormHelpers::showSingle(openWindow<RequisitionWindow>(), [&] { return new RequisitionWindow(ctx, desk); });
}
