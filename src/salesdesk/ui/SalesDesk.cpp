/*
 * Runs the sales desk screen. It builds the parts from top to bottom, wires their signals to the
 * desk's methods, and sends each action to the SalesDraft (lines, totals, deletion, cancel), to
 * SalesCommit or to SlipPrintActions, then passes the result back to the parts. The document's
 * state lives only in m_state, and each change to it is followed by showState(), which pushes it
 * to the heading, entry, money and print controls. Database errors go through tellDatabase, which
 * may switch to the offline till. After an action the server may or may not have carried out,
 * showStoredDocument re-reads the lines and totals. open() must run before selling.
 */
#include "salesdesk/ui/SalesDesk.h"

#include "common/Prompter.h"
#include "common/Session.h"
#include "widgets/ChangeFollower.h"
#include "widgets/ScreenFit.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "masterdata/ui/ProductPicker.h"
#include "masterdata/ui/ScanWatcher.h"
#include "salesdesk/DeskOpening.h"
#include "salesdesk/DeskScratch.h"
#include "salesdesk/OfflineTill.h"
#include "salesdesk/SalesCommit.h"
#include "salesdesk/ui/DeskHeading.h"
#include "salesdesk/ui/DeskKeys.h"
#include "salesdesk/ui/DeskTitleRow.h"
#include "salesdesk/ui/LineEntry.h"
#include "salesdesk/ui/LinesGrid.h"
#include "salesdesk/ui/MoneyPanel.h"
#include "salesdesk/ui/PickingPanel.h"
#include "salesdesk/ui/PrintOptions.h"
#include "salesdesk/ui/SlipPrintActions.h"
#include "ticketprinter/ui/TicketPrinting.h"

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

SalesDesk::SalesDesk(AppContext ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx), m_draft(ctx.db, ctx.session)
{
    // Settings stored anywhere (another session too) are the session's at once; the parts
    // that show them read them from there, now or when shown. Connected before any part
    // follows them.
    connect(&m_ctx.db.changes(), &ChangeNotifier::changed, this, [this](const ShopChange& change) {
        // A notice means the database answers again.
        if (m_storedUnread)
            showStoredDocument();
        // Any notice first retries a stored-document read that was waiting for the server; only
        // settings notices go on to reapply the settings.
        if (!change.touches(ShopChange::Settings))
            return;
        try {
            // applySettings writes the stored settings into m_ctx.session, where the parts read
            // them; a failure is reported like any database error and may start offline selling.
            DeskOpening::applySettings(m_ctx.db, m_ctx.session);
        } catch (const DbError& e) {
            tellDatabase(e.text());
        }
    });

    auto* outer = new QVBoxLayout(this);
    // The stretch factors below give spare height to the picking area and the grid in the ratio
    // 2:3, so 500 spare pixels give about 200 to the lists and 300 to the grid; the other parts
    // keep their natural height.
    outer->setSpacing(5); // every pixel counts on a 1366×768 screen at scale 1.5
    m_title = new DeskTitleRow(m_ctx, m_draft, this);
    outer->addWidget(m_title);

    m_heading = new DeskHeading(m_ctx, this);
    outer->addWidget(m_heading);
    m_picking = new PickingPanel(m_ctx, m_draft, this);
    // On a small screen the picking lists give up their height first, and scroll.
    outer->addWidget(ScreenFit::scrolling(m_picking, this), 2);
    m_entry = new LineEntry(m_ctx, this);
    outer->addWidget(m_entry);
    m_grid = new LinesGrid(m_ctx, this);
    outer->addWidget(m_grid, 3);
    m_money = new MoneyPanel(m_ctx, m_draft, this);
    outer->addWidget(m_money);
    m_print = new PrintOptions(m_ctx, this);
    outer->addWidget(m_print);
    // The company texts in the title row are drawn again on each settings change.
    new ChangeFollower(this, m_ctx.db.changes(), ShopChange::Settings,
                       [this](const ShopChange&) { m_title->showCompanyTexts(); });
    // The till keeps its files under the data folder's home; its serverAway signal leads to
    // sellOffline and its stateChanged signal to tillChanged.
    m_till = new OfflineTill(m_ctx.db, m_ctx.session, m_ctx.folder.home(), this);
    connect(m_till, &OfflineTill::serverAway, this, &SalesDesk::sellOffline);
    connect(m_till, &OfflineTill::stateChanged, this, &SalesDesk::tillChanged);
    m_title->followTill(m_till);
    // showState runs after wire so that the controls match the initial m_state before the desk is
    // opened.
    wire();
    showState();
}

void SalesDesk::wire()
{
    // The five parts are handed to DeskKeys in this order together with the shared m_state and the
    // prompter.
    auto* keys = new DeskKeys({m_heading, m_picking->picker(), m_entry, m_money, m_print}, m_state, m_ctx.prompter,
                              this);
    keys->setTabOrder(this);
    // After the desk's keys, so that it sees a scanner's Enter first.
    auto* scanner = new ScanWatcher(m_entry->codeBox());
    // Scanned codes go to scanCode, which adds or raises a line; typed codes go to lookUpCode,
    // which only fills the line boxes.
    connect(scanner, &ScanWatcher::scanned, this, &SalesDesk::scanCode);

    // The heading and the picker do not open screens themselves; openRequested carries an entry
    // name for the window to act on.
    connect(m_heading, &DeskHeading::findCustomersRequested, this,
            [this] { Q_EMIT openRequested(QStringLiteral("kehuchazhao")); });
    connect(m_heading, &DeskHeading::customerNoteRequested, this, [this] { Q_EMIT openRequested(QStringLiteral("kehuxinxi")); });
    connect(m_heading, &DeskHeading::databaseFailed, this, &SalesDesk::tellDatabase);

    ProductPicker* picker = m_picking->picker();
    connect(picker, &ProductPicker::productChosen, this, &SalesDesk::chooseProduct);
    // Choosing a first-level group or a keyword empties the line being entered.
    connect(picker, &ProductPicker::level1Chosen, m_entry, &LineEntry::clearLine);
    connect(picker, &ProductPicker::keywordChosen, m_entry, &LineEntry::clearLine);
    connect(picker, &ProductPicker::keywordEditRequested, this, [this] { Q_EMIT openRequested(QStringLiteral("guanjian")); });
    connect(m_picking, &PickingPanel::priceEditRequested, this, &SalesDesk::priceEditorRequested);
    connect(m_picking, &PickingPanel::databaseFailed, this, &SalesDesk::tellDatabase);

    connect(m_entry, &LineEntry::nameTyped, picker, &ProductPicker::showNameSearch);
    connect(m_entry, &LineEntry::codeTyped, this, &SalesDesk::lookUpCode);
    // The stock warning is for the name the line boxes hold when a quantity is typed.
    connect(m_entry, &LineEntry::quantityTyped, this, [this] { m_title->showStockWarning(m_entry->input().name); });
    connect(m_entry, &LineEntry::unitPriceChosen, m_money, &MoneyPanel::setOriginalPrice);
    connect(m_entry, &LineEntry::historyRequested, this, &SalesDesk::toggleHistory);
    connect(m_entry, &LineEntry::addRequested, this, &SalesDesk::addLine);

    connect(m_grid, &LinesGrid::rowPicked, this, &SalesDesk::pickForDeletion);
    connect(m_grid, &LinesGrid::deleteKeyPressed, this, &SalesDesk::deleteSelectedLines);
    connect(m_grid, &LinesGrid::databaseFailed, this, &SalesDesk::tellDatabase);

    // The line discount starts from the entry's current price, and a price changed there comes
    // back to the entry through linePriceChanged.
    connect(m_money, &MoneyPanel::lineDiscountRequested, this,
            [this] { m_money->showLineDiscount(m_entry->input().price); });
    connect(m_money, &MoneyPanel::linePriceChanged, m_entry, &LineEntry::setPrice);
    connect(m_money, &MoneyPanel::commitRequested, this, &SalesDesk::commitDocument);
    connect(m_money, &MoneyPanel::deletionConfirmed, this, &SalesDesk::confirmDeletion);
    connect(m_money, &MoneyPanel::cancelRequested, this, &SalesDesk::cancelDocument);

    connect(m_print, &PrintOptions::printRequested, this, &SalesDesk::print);
    connect(m_print, &PrintOptions::drawerRequested, this, [this] { SlipPrintActions::openDrawer(m_ctx); });
    connect(m_print, &PrintOptions::previewRequested, this, [this] { SlipPrintActions::previewSlip(m_ctx, window()); });
}

// The one place the document's state reaches the controls.
void SalesDesk::showState()
{
    m_heading->applyState(m_state);
    m_entry->applyState(m_state);
    m_money->applyState(m_state);
    m_print->applyState(m_state);
}

bool SalesDesk::open()
{
    DeskStart start;
    try {
        // Opening reads the database first. If that throws, nothing on the desk has been reset yet
        // and false is returned.
        start = DeskOpening::open(m_ctx.db, m_ctx.session, QDate::currentDate());
    } catch (const DbError& e) {
        tellDatabase(e.text());
        return false;
    }
    // A new draft, a fresh state and reset parts come before any leftover draft is offered, so
    // declining it leaves a clean desk.
    m_draft.startNew();
    m_state.opened();
    m_money->reset();
    m_print->preselect(start.slipOption);
    m_print->showDrawerButton(m_ctx.session.isAdministrator());
    m_heading->open(start);
    m_entry->open();
    m_grid->reload();
    m_title->showCompanyTexts();
    m_picking->open();
    showState();
    if (start.draftLeftOver)
        offerLeftoverDraft();
    // The till starts only after the document is set up, so its first state change finds the parts
    // ready.
    m_till->start();
    // Selling starts with the customer.
    m_heading->customerBox()->setFocus(Qt::OtherFocusReason);
    return true;
}

void SalesDesk::offerLeftoverDraft()
{
    // The controls show the leftover state before the question is asked.
    m_state.leftoverFound();
    showState();
    Notice notice;
    if (!askToResumeDraft(m_ctx.prompter)) {
        // A failed cancel is reported, but the desk still goes to the cleared state and the grid
        // shows what is stored.
        if (!m_draft.cancel(&notice))
            tell(notice);
        m_state.cleared();
        showState();
        m_grid->reload();
        return;
    }
    // Resuming recomputes the totals with the heading's date and the amount received so far;
    // nullopt means it was refused and *notice says why.
    const auto totals = m_draft.resume(m_heading->date(), m_money->received(), &notice);
    if (!totals) {
        tell(notice);
        m_state.cleared();
        showState();
        return;
    }
    // The heading takes the customer and issuer the resumed lines are locked to.
    m_heading->setCustomer(m_draft.lockedCustomer());
    m_heading->setIssuer(m_draft.lockedIssuer());
    showDraft(*totals);
    m_state.leftoverTaken();
    showState();
}

void SalesDesk::showSettings()
{
    m_title->showCompanyTexts();
    m_print->showSettings();
    m_heading->showSettings();
}

QHBoxLayout* SalesDesk::topRow() const
{
    return m_title->row();
}

ProductPicker* SalesDesk::picker() const
{
    return m_picking->picker();
}

// ---------------------------------------------------------------------------------------
// The line being entered

void SalesDesk::showChosen(const SalesDraft::Chosen& chosen, bool withName)
{
    m_entry->showChosen(chosen, withName);
    m_money->setOriginalPrice(chosen.originalPrice);
    m_picking->showChosen(chosen);
}

void SalesDesk::chooseProduct(const QString& name)
{
    // The name goes into the entry before the draft lookup, so it stays on the line even when no
    // product is found or the database throws.
    m_title->clearStatus();
    m_entry->setName(name);
    try {
        if (const auto c = m_draft.choose(name))
            showChosen(*c, true);
    } catch (const DbError& e) {
        tellDatabase(e.text());
    }
    // A product sold in packs stops at its unit box on the way to the quantity.
    if (m_entry->offersPacks())
        m_entry->unitBox()->setFocus(Qt::OtherFocusReason);
    else
        m_entry->quantityBox()->setFocus(Qt::OtherFocusReason);
    // The focus and the picture follow even after a database error.
    m_picking->showPicture(name);
}

void SalesDesk::lookUpCode(const QString& code)
{
    try {
        // When no product has the code, the line boxes are left as they are.
        if (const auto c = m_draft.chooseByCode(code)) {
            m_entry->setName(c->name);
            showChosen(*c, false);
            m_picking->showPicture(c->name);
        }
    } catch (const DbError& e) {
        tellDatabase(e.text());
    }
}

void SalesDesk::scanCode(const QString& code)
{
    m_title->clearStatus();
    QLineEdit* codeBox = m_entry->codeBox();
    // While lines are picked for deletion the totals wait for "删除确认".
    if (!m_state.allows(DeskDocumentState::Action::AddLine)) {
        tell(Notice::stop(tr("正在删除行：请先按“删除确认”，再扫描商品。")));
        codeBox->selectAll();
        return;
    }
    // The line's boxes go with it for their remark; the scan fills in the rest.
    const auto r = m_draft.scan(code, withHeading(m_entry->input()));
    // A missing customer comes with a refusal, whose text goes to the status line with a beep.
    if (r.noCustomer) {
        // A box would take the keys of the scans that follow: the status line says it.
        m_title->showStatus(r.refusal->text);
        m_ctx.prompter.beep();
    } else if (r.refusal && r.refusal->fromDatabase) {
        tell(*r.refusal);
        showStoredDocument();
    } else if (r.refusal) {
        if (r.product) {
            // The product stays on the line, quantity 1, for the operator to put right and add.
            showChosen(*r.product, true);
            m_entry->quantityBox()->setText(QStringLiteral("1"));
            m_picking->showPicture(r.product->name);
        } else {
            m_entry->clearLine();
        }
        tell(*r.refusal);
    } else {
        // The scan may have fixed the customer; the heading is updated only when it differs, to
        // avoid a needless set.
        if (m_heading->customer() != r.customer)
            m_heading->setCustomer(r.customer);
        // r.raised means the scan raised the quantity of a line already there rather than adding
        // one.
        lineTaken(r.product->name, r.totals, true, r.raised);
    }
    // The next product is scanned into the same box; after a refusal, over what is there.
    codeBox->setFocus(Qt::OtherFocusReason);
    if (r.refusal)
        codeBox->selectAll();
}

SalesDraft::LineInput SalesDesk::withHeading(SalesDraft::LineInput in) const
{
    // The input is taken by value, filled with the heading's fields and the amount received, and
    // returned.
    in.customer = m_heading->customer();
    in.issuer = m_heading->issuer();
    in.documentNumber = m_heading->number();
    in.date = m_heading->date();
    in.received = m_money->received();
    return in;
}

void SalesDesk::lineTaken(const QString& name, const SalesDraft::Totals& totals, bool scanned, bool raised)
{
    // The warning stays in sight for the line just added.
    m_title->showStockWarning(name);
    m_state.lineAdded();
    showState();
    m_money->showTotals(totals);
    // A raised line changed a row that is already shown, so the whole grid reloads; a new line is
    // only appended.
    if (raised)
        m_grid->reload();
    else
        m_grid->showAdded();
    // A name typed for the line filtered the list: every product is shown again.
    if (!m_picking->picker()->showsAllProducts())
        m_picking->picker()->showAllProducts();
    // A scanned line leaves the remark for the next scan.
    if (scanned)
        m_entry->clearLine();
    else
        m_entry->clearAll();
    // The line discount panel closes because its line is done.
    m_money->closeLineDiscount();
    // The locks come from the draft, which may have locked the customer and issuer with the first
    // line.
    m_heading->showLocks(m_draft.lockedCustomer(), m_draft.lockedIssuer());
}

void SalesDesk::toggleHistory()
{
    try {
        // The history is for the code on the line and the heading's customer; the entry shows or
        // hides it.
        m_entry->toggleHistory(m_draft.customerHistory(m_entry->code(), m_heading->customer()));
    } catch (const DbError& e) {
        tellDatabase(e.text());
    }
}

void SalesDesk::addLine()
{
    const SalesDraft::LineInput in = withHeading(m_entry->input());
    const auto r = m_draft.addLine(in);
    if (r.refusal) {
        tell(*r.refusal);
        // Only database refusals re-read the stored lines; other refusals leave the line boxes for
        // correction.
        if (r.refusal->fromDatabase)
            showStoredDocument();
        return;
    }
    // The line was typed, so clearAll also empties the remark.
    lineTaken(in.name, r.totals, false);
    m_entry->nameBox()->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------------------
// Deleting lines, cancelling

void SalesDesk::pickForDeletion()
{
    // The state decides whether lines may be picked now; otherwise the click is ignored.
    if (!m_state.allows(DeskDocumentState::Action::PickForDeletion))
        return;
    m_state.deletionStarted();
    showState();
}

void SalesDesk::deleteSelectedLines()
{
    if (!m_state.allows(DeskDocumentState::Action::PickForDeletion))
        return;
    const QList<qint64> ids = m_grid->selectedIds();
    if (ids.isEmpty())
        return;
    // The deletion state starts before the lines go, so adding stays blocked until the totals are
    // confirmed.
    pickForDeletion();
    Notice notice;
    if (!m_draft.deleteLines(ids, &notice))
        tell(notice);
    // The grid reloads even when deleteLines failed, so it shows what is stored.
    m_grid->reload();
}

void SalesDesk::confirmDeletion()
{
    Notice notice;
    // The totals wait until now; a refusal leaves the desk in the deletion state for another try.
    const auto t = m_draft.recompute(m_money->received(), &notice);
    if (!t) {
        tell(notice);
        return;
    }
    m_money->showTotalsAfterDeletion(*t);
    // With no lines left, the heading shows no locks.
    if (!m_draft.hasLines())
        m_heading->showLocks(QString(), QString());
    // The state moves on according to whether any lines remain.
    m_state.deletionConfirmed(m_draft.hasLines());
    showState();
    m_entry->nameBox()->setFocus(Qt::OtherFocusReason);
}

void SalesDesk::cancelDocument()
{
    Notice notice;
    // A failed cancel leaves it unknown what the server removed, so the stored document is shown
    // again.
    if (!m_draft.cancel(&notice)) {
        tell(notice);
        showStoredDocument();
        return;
    }
    m_state.cancelled();
    resetDocument();
    m_entry->nameBox()->setFocus(Qt::OtherFocusReason);
}

void SalesDesk::documentGivenUp()
{
    // Unlike cancelDocument, nothing stored is cancelled here; the draft simply starts over.
    m_draft.startNew();
    m_state.cleared();
    resetDocument();
}

void SalesDesk::resetDocument()
{
    // Clearing the identity makes the next commit create a new one.
    m_identity.clear();
    m_grid->reload();
    m_entry->clearAll();
    m_money->reset();
    m_heading->showLocks(QString(), QString());
    showState();
}

// ---------------------------------------------------------------------------------------
// Commit and print

void SalesDesk::commitDocument()
{
    // A customer typed over after the lines were added would get this document's debt.
    if (const auto other = m_draft.otherCustomer(m_heading->customer())) {
        // The commit is refused while the heading names a customer other than the one the lines
        // are locked to.
        tell(*other);
        return;
    }
    SalesCommit::Input in = m_money->commitInput();
    // The identity is made once per document and kept over refused tries, so a retry, online or
    // offline, carries the same value; only success or a reset clears it.
    if (m_identity.isEmpty())
        m_identity = QUuid::createUuid().toString(QUuid::WithoutBraces);
    in.identity = m_identity;
    in.customer = m_heading->customer();
    in.issuer = m_heading->issuer();
    in.staff = m_heading->staff();
    in.date = m_heading->date();
    const auto r = SalesCommit(m_ctx.db, m_ctx.session).commit(in);
    if (r.refusal) {
        // Pressed again, the sale is kept offline under the same identity.
        if (m_ctx.db.serverAway())
            sellOffline();
        tell(*r.refusal);
        if (r.showStoredLines)
            showStoredDocument();
        return;
    }
    m_identity.clear();
    // The next number goes into the heading before the draft and state start the next document.
    m_heading->setNumber(r.nextNumber);
    m_draft.startNew();
    m_state.committed();
    m_heading->startNextDocument();
    m_entry->remarksChanged();
    m_entry->clearPurchasePrice();
    m_grid->reload();
    m_money->reset();
    showState();
    m_entry->nameBox()->setFocus(Qt::OtherFocusReason);
    // The drawer is opened for the cash the commit reports, with a note that the document is
    // saved.
    TicketPrinting::openDrawerFor(m_ctx, r.drawerCash, tr("这张单据已经保存。"));
}

void SalesDesk::print(bool ticket)
{
    // True means printed; the print functions show their own messages on failure.
    const bool printed = ticket ? SlipPrintActions::printTicket(m_ctx, window(), m_title->companyName())
                                : SlipPrintActions::printSlip(m_ctx, window());
    // A failure was shown; the buttons stay for another try.
    if (!printed)
        return;
    // The state records which kind was printed, and the clearing below follows from it.
    if (ticket)
        m_state.ticketPrinted();
    else
        m_state.printed();
    showState();
    clearAfterPrint();
}

void SalesDesk::clearAfterPrint()
{
    // Lines of the next document, entered before printing this one, are kept.
    if (m_state.hasLines())
        return;
    try {
        // The printed rows leave the scratch table; after a database error the grid still reloads
        // to show what remains.
        DeskScratch::clearPrinted(m_ctx.db);
    } catch (const DbError& e) {
        tellDatabase(e.text());
    }
    m_grid->reload();
    m_entry->clearAll();
    m_money->clearOriginalPrice();
}

void SalesDesk::showStoredDocument()
{
    Notice notice;
    // A server that does not answer is not asked again until it is heard from.
    const auto totals = m_ctx.db.serverAnswers() ? m_draft.reread(m_money->received(), &notice) : std::nullopt;
    m_storedUnread = !totals;
    if (!totals) {
        // The status line keeps the message until a read succeeds and clears it.
        m_title->showStatus(tr("单据等服务器恢复后按保存的商品行重新显示。"));
        return;
    }
    m_title->clearStatus();
    showDraft(*totals);
    // The state follows what the reread found: lines or none.
    m_state.reread(m_draft.hasLines());
    showState();
}

void SalesDesk::showDraft(const SalesDraft::Totals& totals)
{
    m_grid->reload();
    // With no lines the money panel is reset rather than showing zero totals.
    if (m_draft.hasLines())
        m_money->showTotals(totals);
    else
        m_money->reset();
    m_heading->showLocks(m_draft.lockedCustomer(), m_draft.lockedIssuer());
}

void SalesDesk::tell(const Notice& notice)
{
    m_ctx.prompter.inform(notice.text, notice.title, notice.icon);
}

void SalesDesk::tellDatabase(const QString& error)
{
    // Offline selling starts before the message, so the desk has already moved on when the user
    // reads it.
    if (m_ctx.db.serverAway())
        sellOffline();
    informDatabaseError(m_ctx.prompter, error);
}

void SalesDesk::sellOffline()
{
    // Nothing happens when the till is not ready, is already offline, or the database is busy with
    // a call.
    if (!m_till->ready() || m_till->state() == OfflineTill::State::Offline || m_ctx.db.busy())
        return;
    QString error;
    // The till gets the lines the grid shows as its copy; a failure is shown only on the status
    // line.
    if (!m_till->goOffline(m_grid->shownLines(), &error)) {
        m_title->showStatus(error);
        return;
    }
    showStoredDocument();
}

void SalesDesk::tillChanged()
{
    const bool offline = m_till->state() == OfflineTill::State::Offline;
    // std::exchange stores the new value and returns the old one, so only a real change between
    // online and offline acts; a second Offline report in a row returns here.
    if (offline == std::exchange(m_wasOffline, offline))
        return;
    // Numbers and lines now come from the other side.
    m_heading->showNextNumber();
    showStoredDocument();
}
