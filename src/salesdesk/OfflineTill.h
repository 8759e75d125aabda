#pragma once

#include "common/Decimal.h"
#include "datastore/ScratchTables.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class Database;
class LocalCopyKeeper;
class QTimer;
struct Session;
struct ShopChange;

// A till on a server sells on while the server is away. While online it keeps a copy of
// what it sells with (LocalCopy) in its data folder; when the server stops answering, the
// till's database turns to that copy (Database::useLocalCopy) and each sale is kept there,
// whole, with an identity made on the till, in the journal (table lixianxiaoshou). When the
// server answers again the journal is sent in order, each sale in its own transaction; a
// sale the server refuses stays in the journal, listed for the administrator.
//
// A till on an embedded file has no server to lose: it is never active.
class OfflineTill : public QObject
{
    Q_OBJECT
public:
    enum class State { Online, Offline, Sending };

    OfflineTill(Database& db, Session& session, QString home, QObject* parent = nullptr);
    ~OfflineTill() override;

    // The copy's file in a till's data folder.
    static QString copyPath(const QString& home);

    // On a server: registers the till, fills its copy (in the background) and starts
    // following the server. Sends what an earlier run left unsent once it can.
    void start();
    // On a server, with a copy filled at least once: it can sell offline.
    bool ready() const;
    // Fills the copy now, on this thread (a till without a window, a test); false with
    // `error` when the server or the copy failed.
    bool fillNow(QString* error);
    State state() const { return m_state; }
    // Sales in the journal the server has not yet stored, and those it refused.
    int unsent() const;
    int refused() const;
    // This till's number on the server (what its offline numbers carry); empty before it
    // was ever registered.
    QString tillNumber() const;

    // The server did not answer: from now on the till sells from its copy. `deskLines` are
    // the lines on the desk, written to the copy's scratch table so the document goes on.
    // False (with `error`) when there is no usable copy.
    bool goOffline(const QList<ScratchTables::DeskLine>& deskLines, QString* error);
    // Back to the server (when it answers and no document is being entered) and sends
    // the journal. Returns whether the till is online.
    bool comeBack();
    // Sends the next unsent sale now; false when there is none or the server is away.
    bool sendOne();

    struct Held
    {
        qint64 id = 0;
        QString number;
        QString customer;
        QString time;
        Decimal total;
        QString reason;
    };
    // The sales the server refused, oldest first.
    QList<Held> refusedSales() const;
    // Puts a refused sale back in the queue (after the administrator mended the cause).
    void retry(qint64 id);

Q_SIGNALS:
    void stateChanged();
    // The server stopped answering while online: the desk hands over its lines (goOffline).
    void serverAway();

private:
    void setState(State s);
    void registerTill();
    void reportCount();
    void heard(bool hearing);
    void checkAway();
    void sendSoon();
    void pauseCopy();
    void resumeCopy();

    Database& m_db;
    Session& m_session;
    QString m_home;
    std::unique_ptr<Database> m_journal; // the copy's own connection: reads the journal
    LocalCopyKeeper* m_keeper = nullptr;
    QTimer* m_sender = nullptr;
    State m_state = State::Online;
    bool m_active = false;
    bool m_filled = false;
    bool m_copyPaused = false;
    int m_sentSinceReport = 0;
    QHash<qint64, int> m_failures; // a sale's failed tries in a row
};
