#pragma once

#include "datastore/Database.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

// A till's own copy of what it sells with, for selling while the server is away: an
// embedded shop file in the till's data folder, in the shop's schema, holding what the
// desk reads (products with their packs, categories, customers, staff and shippers, units,
// company texts, print settings, accounts) as last heard from the server, with the same
// row ids. The sales made offline, their journal (lixianxiaoshou) and the offline number
// series live in it too, and a refresh never touches them.
namespace LocalCopy {

// Opens the copy on `local` (an embedded file; created with the shop's schema and the
// journal when missing, upgraded when older). False with `error` when it cannot be used.
bool open(Database& local, const QString& file, QString* error);
// Whether it was ever filled from the server.
bool filled(const Database& local);
// Everything the desk reads, copied whole from the server, in one transaction of the copy.
void refreshAll(const Database& server, const Database& local);
// What `change` touched: only the products it names (and their packs) when it names
// them, else every table of the kinds it has.
void refresh(const Database& server, const Database& local, const ShopChange& change);

} // namespace LocalCopy

// Keeps the copy current from a thread of its own, with connections of its own to the
// server and to the copy, so the till never waits for it.
class LocalCopyKeeper : public QObject
{
    Q_OBJECT
public:
    LocalCopyKeeper(const ConnectionSettings& server, const QString& file, QObject* parent = nullptr);
    ~LocalCopyKeeper() override;
    // Both are queued to the keeper's thread; changes told while one runs are gathered.
    void refreshAll();
    void follow(const ShopChange& change);
    // Stops refreshing (the till sells from the copy) until resumed.
    void pause(bool paused);

Q_SIGNALS:
    // After each refresh: ok, or the reason it failed (the copy stays as it was).
    void refreshed(bool ok, const QString& error);

private:
    class Worker;
    QThread* m_thread = nullptr;
    Worker* m_worker = nullptr;
};
