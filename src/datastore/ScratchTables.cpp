/*
 * Reads and writes the working rows of songhuodantmp and songhuodantmp1 for the sales desk, back
 * office, return and quotation windows. Every query on songhuodantmp filters on yongtu, whose
 * value comes from tag(): a fixed word per owner, with "@" and the till's name appended when
 * Database::terminal() is not empty. The desk and back-office tags are worked out once in the
 * constructor, and the other owners' tags on each call. Most writes hold a DraftWrite for the
 * statement, and each exec is finished at once, so no active query is left behind on the
 * connection.
 */
#include "datastore/ScratchTables.h"

#include "datastore/Database.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Maps an owner to the fixed word that tag() builds on; a value outside the four enumerators falls
// through the switch and gives an empty string.
QString baseTag(ScratchTables::Owner owner)
{
    switch (owner) {
    case ScratchTables::Owner::Desk:
        return QStringLiteral("xiaoshou");
    case ScratchTables::Owner::BackOffice:
        return QStringLiteral("jinhuo");
    case ScratchTables::Owner::Return:
        return QStringLiteral("tuihuo");
    case ScratchTables::Owner::Quotation:
        return QStringLiteral("baojia");
    }
    return {};
}

} // namespace

// m_desk and m_backOffice keep the tags as terminal() reports them at construction, and later
// calls for those two owners reuse them without asking again.
ScratchTables::ScratchTables(const Database& db)
    : m_db(db), m_desk(tag(Owner::Desk)), m_backOffice(tag(Owner::BackOffice))
{
}

// e.g. Owner::Desk on a till named "till2" gives "xiaoshou@till2"; with an empty terminal name it
// is plain "xiaoshou", so every unnamed till on one database uses the same rows.
QString ScratchTables::tag(Owner owner) const
{
    // A till that shares its database marks its rows with its own name as well.
    const QString terminal = m_db.terminal();
    return terminal.isEmpty() ? baseTag(owner) : baseTag(owner) + QLatin1Char('@') + terminal;
}

// True as soon as one desk row of this till exists, and LIMIT 1 stops the search there; rows of
// other owners or tills do not count.
bool ScratchTables::deskHasLines() const
{
    return m_db.exists(QStringLiteral("SELECT 1 FROM songhuodantmp WHERE yongtu = ? LIMIT 1"), {m_desk});
}

void ScratchTables::clearAnalyses() const
{
    // The delete has no WHERE clause, so every row of songhuodantmp1 goes, whichever window or
    // till wrote it.
    const DraftWrite draft(m_db);
    m_db.exec(QStringLiteral("DELETE FROM songhuodantmp1")).finish();
}

void ScratchTables::clearDocument() const
{
    const DraftWrite draft(m_db);
    // Only rows tagged for this till's back office are removed; the desk's lines and other tills'
    // lines stay.
    m_db.exec(QStringLiteral("DELETE FROM songhuodantmp WHERE yongtu = ?"), {m_backOffice}).finish();
}

// The row always takes the back-office tag, whatever kind the line has. The id field is not
// written, and the Decimal values are bound as their text.
void ScratchTables::addDocumentLine(const DocumentLine& l) const
{
    const DraftWrite draft(m_db);
    // The kind goes into dingdan and the barcode into beiyong2, columns the back office's
    // lines do not use otherwise.
    m_db.exec(QStringLiteral("INSERT INTO songhuodantmp(bianma, pinming, danwei, shuliang, danjia, "
                             "jine, beizhu, shijian, dingdan, beiyong2, yongtu, huansuan) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {l.bianma, l.pinming, l.danwei, l.shuliang.toString(), l.danjia.toString(),
               l.jine.toString(), l.beizhu, l.shijian, l.kind, l.tiaoma, m_backOffice, l.huansuan.toString()})
        .finish();
}

namespace {

// Nine columns shared by documentLines and openDocumentLines; their positions 0 to 8 are what
// lineFrom and the grid rely on.
const char* const kLineColumns = "id, bianma, pinming, danwei, shuliang, danjia, jine, beizhu, shijian";

// Expects the nine kLineColumns followed by dingdan, beiyong2 and huansuan at 9, 10 and 11, filled
// in DocumentLine's declaration order, so kind comes from dingdan and tiaoma from beiyong2 as
// addDocumentLine stored them.
ScratchTables::DocumentLine lineFrom(const QSqlQuery& q)
{
    return {q.value(0).toLongLong(),           q.value(1).toString(),
            q.value(2).toString(),             q.value(3).toString(),
            Decimal::fromVariant(q.value(4)),  Decimal::fromVariant(q.value(5)),
            Decimal::fromVariant(q.value(6)),  q.value(7).toString(),
            q.value(8).toString(),             q.value(9).toString(),
            q.value(10).toString(),            Decimal::fromVariant(q.value(11))};
}

} // namespace

// Unlike the other document methods this one takes an owner, so the same line shape can be read
// from any owner's rows, in id order.
QList<ScratchTables::DocumentLine> ScratchTables::documentLines(Owner owner) const
{
    QList<DocumentLine> out;
    m_db.forEachRow(
        QStringLiteral("SELECT %1, dingdan, beiyong2, huansuan FROM songhuodantmp WHERE yongtu = ? ORDER BY id").arg(QLatin1String(kLineColumns)),
        {tag(owner)}, [&](const QSqlQuery& q) {
            out << lineFrom(q);
            return true;
        });
    return out;
}

// The query is handed over still open and carries only the nine kLineColumns, not the kind,
// barcode or factor.
QSqlQuery ScratchTables::openDocumentLines() const
{
    return m_db.browse(QStringLiteral("SELECT %1 FROM songhuodantmp WHERE yongtu = ? ORDER BY id").arg(QLatin1String(kLineColumns)),
                       {m_backOffice});
}

void ScratchTables::updateDocumentLine(qint64 id, const Decimal& shuliang, const Decimal& danjia,
                                       const Decimal& jine) const
{
    const DraftWrite draft(m_db);
    // The yongtu condition means an id belonging to another owner or till matches nothing and is
    // left unchanged.
    m_db.exec(QStringLiteral("UPDATE songhuodantmp SET shuliang = ?, danjia = ?, jine = ? "
                             "WHERE id = ? AND yongtu = ?"),
              {shuliang.toString(), danjia.toString(), jine.toString(), id, m_backOffice})
        .finish();
}

bool ScratchTables::deleteDocumentLine(qint64 id) const
{
    const DraftWrite draft(m_db);
    QSqlQuery q =
        m_db.exec(QStringLiteral("DELETE FROM songhuodantmp WHERE id = ? AND yongtu = ?"), {id, m_backOffice});
    // numRowsAffected is read before finish(), since an inactive QSqlQuery reports -1; zero means
    // the id was absent or belonged to another owner or till.
    const bool deleted = q.numRowsAffected() > 0;
    q.finish();
    return deleted;
}

std::optional<Decimal> ScratchTables::documentTotal() const
{
    const QVariant sum =
        m_db.scalar(QStringLiteral("SELECT SUM(jine) FROM songhuodantmp WHERE yongtu = ?"), {m_backOffice});
    // SUM over no rows is NULL, which tells an empty document apart from one whose amounts add up
    // to zero.
    if (sum.isNull())
        return std::nullopt;
    return Decimal::fromVariant(sum);
}

std::optional<QString> ScratchTables::maxDocumentCode(const QString& category4) const
{
    // MAX compares the codes as text, which for codes of equal length matches numeric order, e.g.
    // 01020010 above 01020009. A NULL or all-blank maximum gives nullopt.
    const QVariant max = m_db.scalar(
        QStringLiteral("SELECT MAX(bianma) FROM songhuodantmp WHERE substr(bianma, 1, 4) = ? AND yongtu = ?"),
        {category4, m_backOffice});
    if (max.isNull() || max.toString().trimmed().isEmpty())
        return std::nullopt;
    return max.toString().trimmed();
}

std::optional<QString> ScratchTables::documentCodeOf(const QString& pinming) const
{
    const QVariant code = m_db.scalar(
        QStringLiteral("SELECT bianma FROM songhuodantmp WHERE pinming = ? AND yongtu = ? ORDER BY id LIMIT 1"),
        {pinming, m_backOffice});
    // The earliest line with exactly that name decides; a blank code counts as none, and the code
    // comes back trimmed.
    if (!code.isValid() || code.toString().trimmed().isEmpty())
        return std::nullopt;
    return code.toString().trimmed();
}

Decimal ScratchTables::documentQuantityOf(const QString& bianma, const QString& pinming) const
{
    // Each line counts shuliang times huansuan, e.g. 3 cartons with huansuan 12 plus 5 pieces with
    // huansuan 1 give 41. An empty code makes the name the match, which also catches lines that
    // have no code.
    const QVariant sum =
        bianma.isEmpty()
            ? m_db.scalar(QStringLiteral("SELECT SUM(shuliang * huansuan) FROM songhuodantmp WHERE pinming = ? AND yongtu = ?"),
                          {pinming, m_backOffice})
            : m_db.scalar(QStringLiteral("SELECT SUM(shuliang * huansuan) FROM songhuodantmp WHERE bianma = ? AND yongtu = ?"),
                          {bianma, m_backOffice});
    return Decimal::fromVariant(sum);
}

// Every back-office line of this till takes the number, so all of them drop out of
// uncommittedDocumentKind, which only looks at lines without one.
void ScratchTables::markDocumentCommitted(const QString& number) const
{
    m_db.exec(QStringLiteral("UPDATE songhuodantmp SET bianhao = ? WHERE yongtu = ?"), {number, m_backOffice})
        .finish();
}

std::optional<QString> ScratchTables::uncommittedDocumentKind() const
{
    // Lines written before documents had a kind were never offered back; they are not now.
    const QVariant kind = m_db.scalar(
        QStringLiteral("SELECT dingdan FROM songhuodantmp WHERE yongtu = ? AND COALESCE(bianhao, '') = '' "
                       "AND COALESCE(dingdan, '') <> '' ORDER BY id LIMIT 1"),
        {m_backOffice});
    // A line counts only with an empty bianhao and a non-empty dingdan, and the earliest such line
    // decides the kind.
    if (!kind.isValid())
        return std::nullopt;
    return kind.toString();
}

namespace {

// Fourteen columns in the order addDeskLine binds its values and deskLines reads them after id;
// yongtu is among them.
const char* const kDeskColumns = "kehu, bianma, pinming, danwei, shuliang, danjia, jine, beizhu, "
                                 "bianhao, shijian, fahuoren, beiyong1, yongtu, huansuan";

} // namespace

void ScratchTables::addDeskLine(const DeskLine& l, Owner owner) const
{
    const DraftWrite draft(m_db);
    // tag(owner) is bound as the thirteenth value, into yongtu; the Decimal fields, beiyong1
    // included, go in as their text.
    m_db.exec(QStringLiteral("INSERT INTO songhuodantmp(%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(QLatin1String(kDeskColumns)),
              {l.kehu, l.bianma, l.pinming, l.danwei, l.shuliang.toString(), l.danjia.toString(),
               l.jine.toString(), l.beizhu, l.bianhao, l.shijian, l.fahuoren, l.beiyong1.toString(), tag(owner),
               l.huansuan.toString()})
        .finish();
}

QList<ScratchTables::DeskLine> ScratchTables::deskLines(Owner owner, qint64 afterId) const
{
    QList<DeskLine> out;
    const auto read = [&](const QSqlQuery& q) {
        DeskLine l;
        l.id = q.value(0).toLongLong();
        l.kehu = q.value(1).toString();
        l.bianma = q.value(2).toString();
        l.pinming = q.value(3).toString();
        l.danwei = q.value(4).toString();
        l.shuliang = Decimal::fromVariant(q.value(5));
        l.danjia = Decimal::fromVariant(q.value(6));
        l.jine = Decimal::fromVariant(q.value(7));
        l.beizhu = q.value(8).toString();
        l.bianhao = q.value(9).toString();
        l.shijian = q.value(10).toString();
        l.fahuoren = q.value(11).toString();
        l.beiyong1 = Decimal::fromVariant(q.value(12));
        // Index 13 is yongtu, which DeskLine has no field for, so huansuan is read from 14.
        l.huansuan = Decimal::fromVariant(q.value(14));
        out << l;
        return true;
    };
    // With the grid's last id as afterId only newer lines come back, still in id order.
    m_db.forEachRow(QStringLiteral("SELECT id, %1 FROM songhuodantmp WHERE yongtu = ? AND id > ? ORDER BY id")
                        .arg(QLatin1String(kDeskColumns)),
                    {tag(owner), afterId}, read);
    return out;
}

bool ScratchTables::updateDeskLine(qint64 id, const Decimal& shuliang, const Decimal& jine,
                                   const Decimal& beiyong1, Owner owner) const
{
    const DraftWrite draft(m_db);
    QSqlQuery q = m_db.exec(QStringLiteral("UPDATE songhuodantmp SET shuliang = ?, jine = ?, beiyong1 = ? "
                                           "WHERE id = ? AND yongtu = ?"),
                            {shuliang.toString(), jine.toString(), beiyong1.toString(), id, tag(owner)});
    // Read before finish(), as in deleteDocumentLine; false when the id is not one of this owner's
    // lines on this till.
    const bool updated = q.numRowsAffected() > 0;
    q.finish();
    return updated;
}

bool ScratchTables::deleteDeskLine(qint64 id, Owner owner) const
{
    const DraftWrite draft(m_db);
    QSqlQuery q = m_db.exec(QStringLiteral("DELETE FROM songhuodantmp WHERE id = ? AND yongtu = ?"),
                            {id, tag(owner)});
    const bool deleted = q.numRowsAffected() > 0;
    q.finish();
    return deleted;
}

std::optional<ScratchTables::DeskSums> ScratchTables::deskSums(Owner owner) const
{
    std::optional<DeskSums> sums;
    m_db.forEachRow(QStringLiteral("SELECT COUNT(*), SUM(jine), SUM(beiyong1) FROM songhuodantmp WHERE yongtu = ?"),
                    {tag(owner)}, [&](const QSqlQuery& q) {
                        // COUNT(*) yields one row even for an empty desk, with NULL sums; the
                        // count decides, so no lines gives nullopt rather than zero sums.
                        // Returning false ends the walk after that row.
                        if (q.value(0).toLongLong() > 0)
                            sums = DeskSums{Decimal::fromVariant(q.value(1)), Decimal::fromVariant(q.value(2))};
                        return false;
                    });
    return sums;
}

void ScratchTables::clearDesk(Owner owner) const
{
    const DraftWrite draft(m_db);
    // Removes every line of this owner on this till and nothing else.
    m_db.exec(QStringLiteral("DELETE FROM songhuodantmp WHERE yongtu = ?"), {tag(owner)}).finish();
}

void ScratchTables::redateDesk(const QString& shijian) const
{
    const DraftWrite draft(m_db);
    // Always the desk's own lines, whatever owner the caller works for; other owners' lines keep
    // their dates.
    m_db.exec(QStringLiteral("UPDATE songhuodantmp SET shijian = ? WHERE yongtu = ?"), {shijian, m_desk}).finish();
}

// Lines go in id order; bianhao is replaced by the given number, while beiyong2 to beiyong5 and
// dingdan travel unchanged. The scratch rows stay where they are, so emptying the desk takes a
// separate call.
void ScratchTables::copyDeskToSales(const QString& bianhao, Owner owner) const
{
    // The number is the one taken at commit; a line may carry the one shown when it was added.
    m_db.exec(QStringLiteral("INSERT INTO songhuodan(kehu, bianma, pinming, danwei, shuliang, danjia, "
                             "jine, beizhu, bianhao, shijian, fahuoren, beiyong1, beiyong2, beiyong3, "
                             "beiyong4, beiyong5, dingdan, huansuan) "
                             "SELECT kehu, bianma, pinming, danwei, shuliang, danjia, jine, beizhu, ?, "
                             "shijian, fahuoren, beiyong1, beiyong2, beiyong3, beiyong4, beiyong5, "
                             "dingdan, huansuan FROM songhuodantmp WHERE yongtu = ? ORDER BY id"),
              {bianhao, tag(owner)})
        .finish();
}

// Same owner filter and order as deskLines but only the grid's nine columns, and the query is
// returned open for scrolling.
QSqlQuery ScratchTables::openDeskGrid(Owner owner) const
{
    return m_db.browse(QStringLiteral("SELECT id, kehu, bianma, pinming, danwei, shuliang, danjia, jine, "
                                      "beizhu FROM songhuodantmp WHERE yongtu = ? ORDER BY id"),
                       {tag(owner)});
}
