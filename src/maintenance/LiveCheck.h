#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class Database;
class QThread;

// SQLite's quick check of the live database, run once after login on a read connection of
// its own and off the interface thread: a damaged index or data page is found before more
// documents are written into the file. On damage every writing action is refused from then on.
class LiveCheck : public QObject
{
    Q_OBJECT
public:
    explicit LiveCheck(Database& db, QObject* parent = nullptr);
    ~LiveCheck() override; // stops a check still running

    void start();
    bool isRunning() const;

    // What the operator is told when the check finds damage.
    static QString damageMessage(const QString& found);

Q_SIGNALS:
    void damaged(const QString& message);
    void finished();

private:
    Database& m_db;
    QThread* m_thread = nullptr;
    // Set when the program closes: a check of a big file is not waited for.
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
};
