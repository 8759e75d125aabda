#pragma once

#include "datastore/ShopChange.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "datastore/ServerLink.h"

class RowReader;
struct sqlite3;

// A database failure inside a service. Services catch it at the end of a user action,
// roll back, and report the text to the operator.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Where and how to reach the shop database: read from the data-source settings file.
struct ConnectionSettings
{
    QString driver = QStringLiteral("QSQLITE"); // or QPSQL
    QString database;                           // SQLite file path or server database name
    QString host;
    int port = 5432;
    QString user;
    QString password; // only used by a server database
    QString sslmode;  // a server's libpq sslmode ("require" across a network); empty: libpq's default
};

// The one connection of a run. Every value reaches SQL as a bound parameter.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens without any check or change; the caller validates (see Schema).
    bool open(const ConnectionSettings& settings, QString* error);
    void close();
    bool isOpen() const;
    bool isSqlite() const { return m_sqlite; }
    const ConnectionSettings& settings() const { return m_settings; }
    // Which till this connection is, on a database other tills use too (a server, or a
    // shop file named by another folder's settings); empty on a folder's own database.
    QString terminal() const { return m_terminal; }
    void setTerminal(const QString& terminal) { m_terminal = terminal; }
    QSqlDatabase handle() const;

    // Runs one statement with positional (?) parameters; throws DbError on failure.
    // Statements that change rows are prepared once per text and kept; a returned query
    // that reads rows is the caller's own.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {}) const;
    // A reading statement for a grid or list model, which may scroll back over its rows;
    // never kept. On SQLite its rows are read as the model asks for them, and the read is
    // ended whenever the connection needs a current view (see endOpenReads). Throws DbError
    // on failure.
    QSqlQuery browse(const QString& sql, const QVariantList& params = {}) const;
    // Ends every read that lists hold open between turns of the event loop (they go on from
    // a fresh read when scrolled further): before this connection writes, and when a change
    // is told, so that it neither writes from nor reads an old view of a file that another
    // connection has changed since.
    void endOpenReads() const;
    // "?,?,…,?": the marks of `n` bound values, for an IN list or a row of VALUES.
    static QString valueMarks(qsizetype n);
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;
    bool exists(const QString& sql, const QVariantList& params = {}) const;
    bool tableExists(const QString& table) const;
    // Hands each row of a reading statement to `row` (return false to stop early). The
    // statement is kept prepared and reset afterwards, so the hot reads of an action do
    // not parse their SQL again; the query must not outlive the call.
    template <typename RowFn>
    void forEachRow(const QString& sql, const QVariantList& params, RowFn&& row) const
    {
        QSqlQuery q = prepared(sql, params, true);
        struct Reset
        {
            const Database& db;
            const QString& sql;
            QSqlQuery& q;
            ~Reset()
            {
                q.finish();
                db.keep(sql, q);
            }
        } reset{*this, sql, q};
        while (q.next()) {
            if (!row(std::as_const(q)))
                break;
        }
    }

    // Sets the pragmas a shop needs: a committed sale survives a power cut.
    void applySqliteSettings() const;
    // Page cache of a connection, in KiB: holds the whole catalogue and its code index
    // (11 MiB on a 100,000-product shop); 64 MiB measured no faster.
    static constexpr int kSqliteCacheKiB = 16384;

    bool inTransaction() const { return m_transactionDepth > 0; }
    // An action is under way: inside its transaction, or waiting for the server (whose
    // wait turns the event loop). Nothing may switch the connection then.
    bool busy() const { return m_awaiting || inTransaction(); }

    // Damage found in the file by a check after opening: from then on every writing action
    // is refused with what to do, so nothing more is stored in a broken file. Cleared when
    // a database is opened again (a restore).
    void markDamaged(const QString& detail);
    bool isDamaged() const { return !m_damage.isEmpty(); }
    static QString damagedRefusal();
    // Counts the opens, so work begun on one file is not applied to the next (a restore).
    int generation() const { return m_generation; }
    // Drops the kept statements (after a schema change on a server database).
    void clearStatementCache() const;
    // Tells what each committed write changed, once the action has returned (see
    // ChangeNotifier). Every service reaches the database, so this is where they all report
    // without being handed anything more.
    ChangeNotifier& changes() const { return *m_changes; }

    // "host:port" of a server database, as the messages name it.
    QString serverAddress() const;
    // A till on a server hears what the other tills change (see ChangeNotifier::hearingOtherTills).
    bool hearsOtherTills() const;
    // A worker's connection that only reads the server (the till's copy keeper) has no window
    // to tell: false before open() keeps it from listening.
    void setListening(bool listening) { m_listening = listening; }
    // How long a writing action waits for a server that does not answer, and how long the
    // server may work on one statement.
    static constexpr int kServerPatienceS = 5;
    static constexpr int kServerStatementTimeoutMs = 120000;
    // Before a writing action on a server: waits (the window still drawn) until the server
    // answers, and throws DbError when it does not within kServerPatienceS.
    void awaitServer() const;
    // False from a server's not answering until it is heard from again.
    bool serverAnswers() const { return onLocalCopy() || !m_unanswered; }
    // On a server: its connection broke or it stopped answering, and it has not been
    // reached since.
    bool serverAway() const { return !m_sqlite && (m_lost || m_unanswered); }

    // The server is away: every statement goes to the till's own copy of what it sells
    // with (an embedded shop file) until useServer(). There only a sale at the desk and the
    // drafts of a document are written; every other writing action is refused at its start
    // (see WriteTransaction::Turn::Sale). The server's listener keeps trying meanwhile, so
    // hearingOtherTills(true) tells that the server is back.
    bool useLocalCopy(const QString& file, QString* error);
    // Back to the server; false (still on the copy) while it does not answer. Never inside
    // a transaction.
    bool useServer(QString* error);
    // Opened on the copy from the start, the server not answering: useServer() once it does.
    bool openOnLocalCopy(const ConnectionSettings& server, const QString& file, QString* error);
    bool onLocalCopy() const { return !m_localCopy.isEmpty(); }
    // The words every action refused on the local copy says.
    static QString localCopyRefusal();

private:
    friend class WriteTransaction;
    friend class DraftWrite;
    friend class ActionOrigin;
    friend class RowReader;
    QSqlQuery prepared(const QString& sql, const QVariantList& params, bool reading) const;
    QSqlQuery browseWhole(const QString& sql, const QVariantList& params) const;
    QSqlQuery preparedOnce(const QString& sql, const QVariantList& params, bool reading) const;
    bool connect(QString* error);
    // A server connection found broken is opened again by the next statement; until the
    // server answers again, every statement says the connection is gone.
    void reconnectIfLost() const;
    template <typename Run>
    auto retrying(Run&& run) const;
    [[noreturn]] void fail(const QSqlQuery& q, const QString& sql) const;
    void listenToOtherTills();
    // Sets a broken server connection aside for good; the next connect() makes a new one.
    void retireConnection();
    void notifyEverythingLater() const;
    ServerLink::NoticeListener::Settings linkSettings() const;
    class Watched;
    void keep(const QString& sql, const QSqlQuery& q) const;
    // The connection's own SQLite handle; null on a server or a driver built otherwise.
    sqlite3* sqliteHandle() const;
    // Counts this program's connections writing to the same SQLite file, so a lock one of
    // them holds is not blamed on another computer.
    void writing(bool begun) const;
    void setSynchronous(bool full) const;

    QString m_name;
    QString m_connection; // QtSql's name of the connection in use
    int m_connections = 0;
    struct Retired
    {
        QString name;
        QHash<QString, QSqlQuery> statements;
    };
    std::vector<Retired> m_retired;
    bool m_heardBefore = false;
    bool m_listening = true;
    ConnectionSettings m_settings;
    QString m_terminal;
    bool m_sqlite = true;
    QString m_localCopy; // the file statements go to while the server is away
    // The SQLite file of the connection in use.
    QString sqliteFile() const { return m_localCopy.isEmpty() ? m_settings.database : m_localCopy; }
    mutable QHash<QString, QSqlQuery> m_statements;
    // Readers stepping their own statements on this connection, ended before it closes.
    mutable QSet<RowReader*> m_readers;
    mutable int m_transactionDepth = 0;
    QString m_damage;
    int m_generation = 0;
    mutable bool m_lost = false;
    mutable bool m_unanswered = false;
    mutable bool m_awaiting = false;
    mutable QPointer<const QObject> m_origin; // see ActionOrigin
    std::unique_ptr<ChangeNotifier> m_changes;
    std::unique_ptr<ServerLink::NoticeListener> m_listener;
    std::unique_ptr<ServerLink::StatementWatch> m_watch;
};

// One user action = one transaction. Rolls back unless commit() was called.
// On SQLite a writing action takes the write lock up front (BEGIN IMMEDIATE), so it
// never fails half-way on a lock held by someone else.
struct Session;

class WriteTransaction
{
public:
    // Draft: the action only writes the document being built (and what it names), which
    // must survive a crash of the program but not a power cut. On SQLite its commit
    // skips the disk sync; the next full commit syncs it along.
    enum class Durability { Full, Draft };
    explicit WriteTransaction(const Database& db, Durability durability = Durability::Full);
    // On a server a full action takes the shop's one write turn, alone. Shared: the action
    // goes beside the other shared ones and waits only for the lone turns (restores,
    // recoding, imports, every writer not made shared); it must lock what it reads and then
    // writes itself: lockProducts() first, lockCustomer() after, the number last
    // (DocumentNumbers::take), so that two shared actions never wait on each other in a ring.
    // Sale: shared on a server, and the one full action also written on the till's local
    // copy while the server is away (Database::useLocalCopy).
    enum class Turn { Alone, Shared, Sale };
    WriteTransaction(const Database& db, Turn turn);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;
    // Commits, then hands what was reported through changed() to the notifier, which tells
    // it after the action has returned; a failed or missing commit tells nothing.
    void commit();
    // What this action changes; said once it has committed.
    void changed(ShopChange::Kinds kinds, const QStringList& productCodes = {});
    // Appends the action's row to the audit log (caozuojilu: when, the operator logged in,
    // the action, its document number, what changed). Written inside this transaction, so
    // an action rolled back leaves no row. Throws DbError.
    void audit(const Session& session, const QString& action, const QString& number, const QString& detail);
    // On a server a draft writes its own till's scratch rows beside the other tills'
    // actions; before it writes anything they share, it waits its turn among them as a
    // full action does from the start. A no-op on SQLite, which has one writer anyway.
    void takeTurn();
    // The products' rows (pinming.id), locked until the commit, always in the order of
    // their ids; read their stock and cost only after this. A no-op on SQLite.
    void lockProducts(QList<qint64> ids);
    // Every product of those names or codes, likewise.
    void lockProducts(const QStringList& names, const QStringList& codes = {});
    // The customer's money and debt rows (xianjin, qiankuan, kehu), locked by name until
    // the commit. A no-op on SQLite.
    void lockCustomer(const QString& customer);

private:
    WriteTransaction(const Database& db, Durability durability, Turn turn);
    void tellCommitted();

    const Database& m_db;
    bool m_done = false;
    bool m_draft = false;
    bool m_turn = false;
    ShopChange m_change;
};

// Names the window whose action is under way, for as long as it is held: what the action
// commits is told as that window's own (ShopChange::originFor), so the window can take its
// own change as already shown. Unnamed actions are told as another window's.
class ActionOrigin
{
public:
    ActionOrigin(const Database& db, const QObject* window);
    ~ActionOrigin();
    ActionOrigin(const ActionOrigin&) = delete;
    ActionOrigin& operator=(const ActionOrigin&) = delete;

private:
    const Database& m_db;
    QPointer<const QObject> m_outer;
};

// A single scratch statement outside any transaction, written as a draft (see
// WriteTransaction::Durability); inside a transaction it changes nothing.
class DraftWrite
{
public:
    explicit DraftWrite(const Database& db);
    ~DraftWrite();
    DraftWrite(const DraftWrite&) = delete;
    DraftWrite& operator=(const DraftWrite&) = delete;

private:
    const Database& m_db;
    bool m_relaxed = false;
};
