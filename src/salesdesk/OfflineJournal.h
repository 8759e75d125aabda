#pragma once

#include "common/Decimal.h"
#include "common/PaymentWays.h"
#include "datastore/ScratchTables.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class Database;

// The sales a till made while the server was away, kept whole in its local copy
// (lixianxiaoshou), each written in the transaction that stored the sale there, until the
// server has stored it. A sale keeps what the server needs to store it as it was made:
// prices charged, the customer's debt, and each line's product by code and barcode, since
// the product may be renamed or recoded on the server meanwhile.
namespace OfflineJournal {

struct Line
{
    ScratchTables::DeskLine line;
    QString barcode; // the product's barcode when it was sold
};

struct Sale
{
    QString identity; // made on the till; the server keeps it unique
    QString number;   // the offline number printed on the slip
    QString customer, operatorName, staff, date, time;
    Decimal total, received, discount, profit;
    Payment paid;
    std::optional<Decimal> change;
    QList<Line> lines;

    QByteArray toJson() const;
    static std::optional<Sale> fromJson(const QByteArray& json);
};

enum class State { Unsent = 0, Sent = 1, Refused = 2 };

struct Entry
{
    qint64 id = 0;
    State state = State::Unsent;
    QString reason;
    Sale sale;
};

// Makes the journal's table in the copy when missing.
void ensure(const Database& local);
// Inside the sale's own transaction on the copy.
void keep(const Database& local, const Sale& sale);
// The oldest unsent sale, if any (journal order is the order they were made in).
std::optional<Entry> nextUnsent(const Database& local);
QList<Entry> refused(const Database& local);
int count(const Database& local, State state);
void markSent(const Database& local, qint64 id);
void markRefused(const Database& local, qint64 id, const QString& reason);
void retry(const Database& local, qint64 id);

// Stores one kept sale on the server in a transaction of its own, with the shared turn of
// the desk's sales. AlreadyStored: its identity was there (sent before, the answer lost).
enum class Outcome { Stored, AlreadyStored, Refused };
Outcome upload(const Database& server, const Sale& sale, const QString& terminal, QString* reason);

} // namespace OfflineJournal
