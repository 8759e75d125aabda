/*
 * Lays out the purchasing window's bottom row and prints or exports the current sheet. The sheet
 * is fetched afresh from the SheetSource callback at each click. Mode strips are inserted at two
 * tracked positions: before the stretch for a strip that takes the rest of the row, or just before
 * the right-hand buttons. applyState() toggles only the two export buttons. A print hook, when
 * set, takes the place of the print service.
 */
#include "purchasing/ui/PurchaseDocumentBar.h"

#include "common/Prompter.h"
#include "widgets/FormHelpers.h"
#include "widgets/PrintService.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "reports/ui/ExportSaver.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

PurchaseDocumentBar::PurchaseDocumentBar(AppContext ctx, SheetSource sheet, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_sheet(std::move(sheet))
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_total = box("Text2", this);
    m_total->setReadOnly(true);
    m_total->setMaximumWidth(120);
    m_number = box("Text11", this, tr("在来货单上记下这个号可以方便事后查询此单据"));
    m_number->setReadOnly(true);
    m_number->setMaximumWidth(90);
    m_print = button("command6", tr("打 印"), this);
    m_export = button("Command10", tr("输出数据"), this, tr("输出不带图片的Exice表格"));
    m_exportPictures = button("Command13", tr("输出数据(图)"), this, tr("输出带图片的Exice表格"));
    m_row->addWidget(caption(tr("合计金额："), this));
    m_row->addWidget(m_total);
    m_row->addWidget(caption(tr("元"), this));
    m_row->addSpacing(16);
    m_row->addWidget(caption(tr("进（退）货单号："), this, tr("在来货单上记下这个号可以方便事后查询此单据")));
    m_row->addWidget(m_number);
    // m_restAt marks the slot just before the stretch. With six items already in the row
    // (captions, boxes and the spacing), it is 6, and m_rightAt, after the stretch, is 7.
    m_restAt = m_row->count();
    m_row->addStretch();
    m_rightAt = m_row->count();
    for (QPushButton* b : {m_print, m_export, m_exportPictures})
        m_row->addWidget(b);
    connect(m_print, &QPushButton::clicked, this, &PurchaseDocumentBar::print);
    connect(m_export, &QPushButton::clicked, this, [this] { exportRows(false); });
    connect(m_exportPictures, &QPushButton::clicked, this, [this] { exportRows(true); });
}

void PurchaseDocumentBar::addModeBar(QWidget* bar, bool takesRest)
{
    if (takesRest) {
        // Stretch 1 against the row's own stretch of 0: the strip gets the room when shown.
        m_row->insertWidget(m_restAt++, bar, 1);
        // Inserting before the stretch shifts the stretch and the buttons by one, so m_rightAt
        // must follow. A rest strip moves 6/7 to 7/8; without the increment, a later right-hand
        // strip would land before the stretch.
        ++m_rightAt;
    } else {
        // Right-hand strips go in order, each after the previous one and ahead of the print
        // button.
        m_row->insertWidget(m_rightAt++, bar);
    }
}

void PurchaseDocumentBar::applyState(const PurchaseDocState& state)
{
    m_export->setEnabled(state.allows(PurchaseDocState::Export));
    m_exportPictures->setEnabled(state.allows(PurchaseDocState::Export));
}

void PurchaseDocumentBar::setTotal(const QString& total)
{
    m_total->setText(total);
}

QString PurchaseDocumentBar::number() const
{
    return m_number->text();
}

void PurchaseDocumentBar::setNumber(const QString& number)
{
    m_number->setText(number);
}

bool PurchaseDocumentBar::sheetOnScreen(PurchaseSheet& sheet) const
{
    try {
        // A database error while building the sheet is reported here, and false stops the calling
        // action.
        sheet = m_sheet();
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
        return false;
    }
    return true;
}

void PurchaseDocumentBar::print()
{
    PurchaseSheet sheet;
    if (!sheetOnScreen(sheet))
        return;
    // An empty sheet is refused before either the hook or the printer sees it.
    if (sheet.rows.isEmpty()) {
        m_ctx.prompter.inform(PurchaseSheets::nothingToPrint(), tr("提示"));
        return;
    }
    // The hook's bool result is not used; once a hook is set, it alone handles printing.
    if (m_printHook) {
        m_printHook(sheet);
        return;
    }
    // The job name is the title with its whitespace collapsed and then its spaces removed, so "进 货
    // 单" becomes "进货单".
    PrintService(m_ctx.prompter, window())
        .printPages(PurchasePrint::pagesLayout(sheet), PurchasePrint::paper(), PurchasePrint::pageCount(sheet),
                    sheet.title.simplified().remove(QLatin1Char(' ')));
}

void PurchaseDocumentBar::exportRows(bool withPictures)
{
    PurchaseSheet sheet;
    if (!sheetOnScreen(sheet))
        return;
    // With pictures, the export takes its images from the data folder's image directory.
    const ExportTable table =
        PurchaseSheets(m_ctx.db, m_ctx.session).exportTable(sheet, withPictures, m_ctx.folder.imageDir());
    ExportSaver(m_ctx.prompter, window()).save(table, sheet.title.simplified().remove(QLatin1Char(' ')));
}
