/*
 * Runs SQLite's quick check of the live database file on a low-priority thread and reports any
 * damage it finds. start() captures the file and the database's generation, and the thread writes
 * its finding into a shared string. When the thread finishes, the finding counts only if the same
 * generation is still open. A shared stop flag lets the destructor end a running check early.
 */
#include "maintenance/LiveCheck.h"

#include "datastore/Database.h"
#include "maintenance/Backup.h"

#include <QCoreApplication>
#include <QThread>

#include <memory>

LiveCheck::LiveCheck(Database& db, QObject* parent) : QObject(parent), m_db(db) {}

LiveCheck::~LiveCheck()
{
    // Setting stop before wait() makes quickCheck return early instead of blocking until the whole
    // check is done.
    m_stop->store(true);
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool LiveCheck::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

QString LiveCheck::damageMessage(const QString& found)
{
    // Only the first three lines of the finding are shown.
    return Database::damagedRefusal() + QStringLiteral("\n\n")
        + QCoreApplication::translate("LiveCheck", "检查结果：%1").arg(found.section(QLatin1Char('\n'), 0, 2));
}

void LiveCheck::start()
{
    if (isRunning() || !m_db.isSqlite() || m_db.onLocalCopy() || !m_db.isOpen())
        return;
    const QString file = m_db.settings().database;
    const int generation = m_db.generation();
    auto found = std::make_shared<QString>();
    // A finished earlier thread is reclaimed before it is replaced.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    // found is shared so that both the thread and the finish handler keep the string alive.
    m_thread = QThread::create([file, found, stop = m_stop] { *found = Backup::quickCheck(file, stop.get()); });
    connect(m_thread, &QThread::finished, this, [this, generation, found] {
        // A restore in the meantime put another file in place: this result is not about it.
        if (!found->isEmpty() && m_db.isOpen() && m_db.generation() == generation) {
            m_db.markDamaged(*found);
            Q_EMIT damaged(damageMessage(*found));
        }
        // finished is emitted whether or not damage was found.
        Q_EMIT finished();
    });
    m_thread->start(QThread::LowPriority);
}
