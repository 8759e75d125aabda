#include "salesdesk/OfflineTill.h"

#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/LocalCopy.h"
#include "salesdesk/OfflineJournal.h"

#include <QDateTime>
#include <QSysInfo>
#include <QTimer>

namespace {

// Sent sales between two reports of the count to the server, for the administrator.
constexpr int kReportEvery = 20;
// A sale the server fails to store this many times in a row (not for its being away) is
// listed as refused rather than holding every later sale back.
constexpr int kMaxFailures = 3;
// While offline, how often the till asks whether the server is back.
constexpr int kReturnCheckMs = 3000;
constexpr int kBusyRetryMs = 100;

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

OfflineTill::OfflineTill(Database& db, Session& session, QString home, QObject* parent)
    : QObject(parent), m_db(db), m_session(session), m_home(std::move(home))
{
}

OfflineTill::~OfflineTill() = default;

QString OfflineTill::copyPath(const QString& home)
{
    return DataFolder::tillCopyPath(home);
}

void OfflineTill::start()
{
    if (m_active || (m_db.isSqlite() && !m_db.onLocalCopy()))
        return;
    m_journal = std::make_unique<Database>();
    QString error;
    if (!LocalCopy::open(*m_journal, copyPath(m_home), &error)) {
        qWarning("till copy not usable: %s", qPrintable(error));
        m_journal.reset();
        return;
    }
    try {
        OfflineJournal::ensure(*m_journal);
        m_filled = LocalCopy::filled(*m_journal);
    } catch (const DbError& e) {
        qWarning("till copy not usable: %s", qPrintable(e.text()));
        m_journal.reset();
        return;
    }
    m_active = true;
    registerTill();

    m_keeper = new LocalCopyKeeper(m_db.settings(), copyPath(m_home), this);
    connect(m_keeper, &LocalCopyKeeper::refreshed, this, [this](bool ok, const QString& why) {
        if (!ok) {
            qWarning("till copy not refreshed: %s", qPrintable(why));
            return;
        }
        if (!std::exchange(m_filled, true))
            Q_EMIT stateChanged();
    });
    if (!m_db.onLocalCopy())
        m_keeper->refreshAll();
    connect(&m_db.changes(), &ChangeNotifier::changed, this, [this](const ShopChange& change) {
        if (m_state != State::Offline)
            m_keeper->follow(change);
    });
    connect(&m_db.changes(), &ChangeNotifier::hearingOtherTills, this, &OfflineTill::heard);

    m_sender = new QTimer(this);
    m_sender->setSingleShot(true);
    connect(m_sender, &QTimer::timeout, this, [this] {
        // Never inside another action (its wait for the server turns the event loop).
        if (m_db.busy()) {
            m_sender->start(kBusyRetryMs);
            return;
        }
        if (m_state == State::Offline) {
            if (m_db.hearsOtherTills())
                comeBack();
            else
                m_sender->start(kReturnCheckMs);
            return;
        }
        if (sendOne())
            m_sender->start(0);
    });
    if (m_db.onLocalCopy()) {
        // Started while the server was away.
        pauseCopy();
        m_state = State::Offline;
        m_sender->start(kReturnCheckMs);
    }
    reportCount();
    Q_EMIT stateChanged();
}

bool OfflineTill::ready() const
{
    return m_active && m_filled;
}

bool OfflineTill::fillNow(QString* error)
{
    if (!m_active || m_db.onLocalCopy()) {
        if (error)
            *error = tr("这台收银机不在服务器上，或正离线。");
        return false;
    }
    try {
        LocalCopy::refreshAll(m_db, *m_journal);
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
        return false;
    }
    if (!std::exchange(m_filled, true))
        Q_EMIT stateChanged();
    return true;
}

int OfflineTill::unsent() const
{
    if (!m_journal)
        return 0;
    try {
        return OfflineJournal::count(*m_journal, OfflineJournal::State::Unsent);
    } catch (const DbError&) {
        return 0;
    }
}

int OfflineTill::refused() const
{
    if (!m_journal)
        return 0;
    try {
        return OfflineJournal::count(*m_journal, OfflineJournal::State::Refused);
    } catch (const DbError&) {
        return 0;
    }
}

QString OfflineTill::tillNumber() const
{
    if (!m_journal)
        return {};
    try {
        return m_journal->scalar(QStringLiteral("SELECT v FROM shop_meta WHERE k = ?"), {QStringLiteral("till_number")})
            .toString();
    } catch (const DbError&) {
        return {};
    }
}

void OfflineTill::setState(State s)
{
    m_state = s;
    Q_EMIT stateChanged();
}

void OfflineTill::registerTill()
{
    if (m_db.onLocalCopy() || !m_journal)
        return;
    // The machine and the folder name a till: a data folder copied to another computer
    // or beside the first becomes a till of its own, with numbers of its own.
    const QString key = QString::fromLatin1(QSysInfo::machineUniqueId()) + QLatin1Char(':') + m_home;
    try {
        QString number;
        {
            WriteTransaction tx(m_db, WriteTransaction::Turn::Shared);
            m_db.exec(QStringLiteral("INSERT INTO zhongduan(jiqi, mingcheng, gengxin) VALUES (?, ?, ?) "
                                     "ON CONFLICT (jiqi) DO UPDATE SET mingcheng = EXCLUDED.mingcheng"),
                      {key, DataFolder(m_home).tillName(), stamp()})
                .finish();
            number = m_db.scalar(QStringLiteral("SELECT id FROM zhongduan WHERE jiqi = ?"), {key}).toString();
            tx.commit();
        }
        if (number != tillNumber()) {
            WriteTransaction tx(*m_journal);
            m_journal->exec(QStringLiteral("DELETE FROM shop_meta WHERE k = ?"), {QStringLiteral("till_number")})
                .finish();
            m_journal->exec(QStringLiteral("INSERT INTO shop_meta(k, v) VALUES (?, ?)"),
                            {QStringLiteral("till_number"), number})
                .finish();
            tx.commit();
        }
    } catch (const DbError& e) {
        qWarning("till not registered: %s", qPrintable(e.text()));
    }
}

void OfflineTill::reportCount()
{
    if (m_db.onLocalCopy() || !m_journal)
        return;
    const QString number = tillNumber();
    if (number.isEmpty())
        return;
    try {
        WriteTransaction tx(m_db, WriteTransaction::Turn::Shared);
        m_db.exec(QStringLiteral("UPDATE zhongduan SET weishangchuan = ?, shibai = ?, gengxin = ? WHERE id = ?"),
                  {unsent(), refused(), stamp(), number.toLongLong()})
            .finish();
        tx.commit();
    } catch (const DbError&) {
        // Told again with the next sale sent or the next start.
    }
}

bool OfflineTill::goOffline(const QList<ScratchTables::DeskLine>& deskLines, QString* error)
{
    if (m_state == State::Offline)
        return true;
    if (m_db.busy()) {
        if (error)
            *error = QStringLiteral("an action is under way");
        return false;
    }
    if (!ready()) {
        if (error)
            *error = tr("这台收银机还没有存好商品资料的本地副本，不能离线销售。");
        return false;
    }
    pauseCopy();
    if (!m_db.useLocalCopy(copyPath(m_home), error)) {
        resumeCopy();
        return false;
    }
    try {
        // The document under way goes on from the copy.
        const ScratchTables scratch(m_db);
        WriteTransaction tx(m_db, WriteTransaction::Durability::Draft);
        scratch.clearDesk();
        for (const ScratchTables::DeskLine& line : deskLines)
            scratch.addDeskLine(line);
        tx.commit();
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
    }
    m_failures.clear();
    setState(State::Offline);
    // Every window reads again, from the copy.
    m_db.changes().notify({ShopChange::Everything, {}, {}, false});
    m_sender->start(kReturnCheckMs);
    return true;
}

void OfflineTill::heard(bool hearing)
{
    if (!m_active)
        return;
    if (!hearing && m_state != State::Offline && ready())
        checkAway();
    else if (hearing && m_state == State::Offline && !m_db.busy())
        comeBack();
}

void OfflineTill::checkAway()
{
    // Heard while an action waits for the server: that action's own failure tells.
    if (m_db.busy()) {
        QTimer::singleShot(kBusyRetryMs, this, &OfflineTill::checkAway);
        return;
    }
    if (m_state == State::Offline || m_db.hearsOtherTills())
        return;
    // Only the listening connection may have gone: the till's own is asked.
    try {
        m_db.scalar(QStringLiteral("SELECT 1"));
    } catch (const DbError&) {
    }
    if (m_db.serverAway())
        Q_EMIT serverAway();
}

bool OfflineTill::comeBack()
{
    if (!m_active)
        return false;
    if (m_state == State::Offline) {
        if (m_db.busy()) {
            m_sender->start(kReturnCheckMs);
            return false;
        }
        try {
            // A document being entered is finished from the copy first.
            if (!ScratchTables(m_db).deskLines().isEmpty()) {
                m_sender->start(kReturnCheckMs);
                return false;
            }
        } catch (const DbError&) {
        }
        QString error;
        if (!m_db.useServer(&error)) {
            m_sender->start(kReturnCheckMs);
            return false;
        }
        try {
            // What the desk held on the server when it went away was carried to the copy.
            ScratchTables(m_db).clearDesk();
        } catch (const DbError&) {
        }
        registerTill();
        // The copy is refreshed once the journal is sent: a whole refresh holds the copy's
        // write lock for seconds, and each sale sent is marked there.
        if (unsent() == 0)
            resumeCopy();
        setState(State::Online);
        // Every window reads again, from the server.
        m_db.changes().notify({ShopChange::Everything, {}, {}, false});
    }
    sendSoon();
    return true;
}

void OfflineTill::pauseCopy()
{
    if (!std::exchange(m_copyPaused, true))
        m_keeper->pause(true);
}

void OfflineTill::resumeCopy()
{
    if (std::exchange(m_copyPaused, false))
        m_keeper->pause(false);
}

void OfflineTill::sendSoon()
{
    if (m_sender && m_state != State::Offline && unsent() > 0)
        m_sender->start(0);
}

bool OfflineTill::sendOne()
{
    if (!m_active || m_db.onLocalCopy() || m_db.busy())
        return false;
    std::optional<OfflineJournal::Entry> next;
    try {
        next = OfflineJournal::nextUnsent(*m_journal);
    } catch (const DbError&) {
        return false;
    }
    if (!next) {
        resumeCopy();
        if (m_state == State::Sending) {
            reportCount();
            setState(State::Online);
        }
        return false;
    }
    if (m_state != State::Sending)
        setState(State::Sending);
    QString reason;
    OfflineJournal::Outcome outcome;
    try {
        outcome = OfflineJournal::upload(m_db, next->sale, m_db.terminal(), &reason);
    } catch (const DbError& e) {
        if (m_db.onLocalCopy() || !m_db.serverAnswers() || !m_db.hearsOtherTills()) {
            // The server went away again: the sale stays first in line. The till may have
            // turned to its copy meanwhile, and then comes back from there.
            setState(m_db.onLocalCopy() ? State::Offline : State::Online);
            m_sender->start(kReturnCheckMs);
            return false;
        }
        if (++m_failures[next->id] >= kMaxFailures) {
            try {
                OfflineJournal::markRefused(*m_journal, next->id, e.text());
            } catch (const DbError&) {
            }
        }
        Q_EMIT stateChanged();
        return true;
    }
    m_failures.remove(next->id);
    try {
        if (outcome == OfflineJournal::Outcome::Refused)
            OfflineJournal::markRefused(*m_journal, next->id, reason);
        else
            OfflineJournal::markSent(*m_journal, next->id);
    } catch (const DbError&) {
        // Stored on the server but not yet marked here (the copy busy): sent again, it is
        // found there by its identity and marked then.
        m_sender->start(kReturnCheckMs);
        return false;
    }
    if (++m_sentSinceReport >= kReportEvery) {
        m_sentSinceReport = 0;
        reportCount();
    }
    Q_EMIT stateChanged();
    return true;
}

QList<OfflineTill::Held> OfflineTill::refusedSales() const
{
    QList<Held> out;
    if (!m_journal)
        return out;
    try {
        for (const OfflineJournal::Entry& e : OfflineJournal::refused(*m_journal))
            out.append({e.id, e.sale.number, e.sale.customer, e.sale.date + QLatin1Char(' ') + e.sale.time,
                        e.sale.total, e.reason});
    } catch (const DbError&) {
    }
    return out;
}

void OfflineTill::retry(qint64 id)
{
    if (!m_journal)
        return;
    try {
        OfflineJournal::retry(*m_journal, id);
    } catch (const DbError&) {
        return;
    }
    m_failures.remove(id);
    Q_EMIT stateChanged();
    sendSoon();
}
