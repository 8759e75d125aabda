#include "datastore/ScratchTables.h"

#include "datastore/Database.h"

#include <QSqlQuery>

ScratchTables::ScratchTables(const Database& db) : m_db(db) {}

std::optional<ScratchTables::Leftover> ScratchTables::leftover() const
{
    QSqlQuery q = m_db.exec(QStringLiteral(
        "SELECT kehu, dingdan, pinming, bianhao FROM songhuodantmp ORDER BY id LIMIT 1"));
    if (!q.next())
        return std::nullopt;
    return Leftover{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString()};
}

bool ScratchTables::deskHasLines() const
{
    return m_db.exists(QStringLiteral("SELECT 1 FROM songhuodantmp LIMIT 1"));
}

void ScratchTables::clearAll() const
{
    m_db.exec(QStringLiteral("DELETE FROM songhuodantmp1")).finish();
    m_db.exec(QStringLiteral("DELETE FROM songhuodantmp")).finish();
}
