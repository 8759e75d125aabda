/*
 * Reads and writes the shop's one row of texts in table A and copies it into the session. read()
 * takes the row with the lowest id, and apply() copies its fields into the session's name, note
 * and print heading fields. The notes box conversions join or split the name and the two note
 * lines. open() reads and then applies. save() parses the box, replaces the table's contents
 * inside one write transaction, and applies to the session only after the commit, so a failed
 * write leaves the session as it was.
 */
#include "maintenance/CompanyTexts.h"

#include "common/Session.h"
#include "datastore/Database.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// A text the user left out is stored empty, never NULL.
QString stored(const QString& text)
{
    // Null and empty strings both become a non-null empty string, so the column gets empty text
    // and not NULL.
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

CompanyTexts::CompanyTexts(const Database& db, Session& session) : m_db(db), m_session(session) {}

CompanyTexts::Texts CompanyTexts::read(const Database& db)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT A1, A2, A3, dizhi, dianhua FROM A ORDER BY id LIMIT 1"));
    // An empty table gives a Texts with every field empty.
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString()};
}

void CompanyTexts::apply(const Texts& texts, Session& session)
{
    session.CompanyName = texts.name;
    session.NoteLine2 = texts.note2;
    session.NoteLine3 = texts.note3;
    session.PrintUnitName = texts.name;
    session.PrintAddress = texts.address;
    session.PrintPhone = texts.phone;
}

QString CompanyTexts::noteBoxText(const Texts& texts)
{
    QString box = texts.name + u'\n' + texts.note2 + u'\n' + texts.note3;
    // Empty trailing note lines leave no blank lines: name "X" with both notes empty gives
    // "X\n\n", which is chopped to "X".
    while (box.endsWith(u'\n'))
        box.chop(1);
    return box;
}

CompanyTexts::Texts CompanyTexts::fromNoteBox(const QString& box)
{
    // "\r\n" comes first so that a Windows line break counts as one break and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n|\u2029"));
    const QStringList lines = box.split(lineBreak);
    // value() returns empty for missing lines, lines after the third are dropped, and address and
    // phone stay empty for save() to fill.
    return {lines.value(0).trimmed(), lines.value(1).trimmed(), lines.value(2).trimmed(), {}, {}};
}

CompanyTexts::Texts CompanyTexts::open()
{
    const Texts texts = read(m_db);
    apply(texts, m_session);
    return texts;
}

ActionResult CompanyTexts::save(const QString& noteBox, const QString& address, const QString& phone)
{
    Texts texts = fromNoteBox(noteBox);
    texts.address = address.trimmed();
    texts.phone = phone.trimmed();
    try {
        WriteTransaction tx(m_db);
        // Deleting every row before the insert keeps A at a single row, and both statements run
        // under tx.
        m_db.exec(QStringLiteral("DELETE FROM A")).finish();
        m_db.exec(QStringLiteral("INSERT INTO A(A1, A2, A3, dizhi, dianhua) VALUES (?, ?, ?, ?, ?)"),
                  {stored(texts.name), stored(texts.note2), stored(texts.note3), stored(texts.address),
                   stored(texts.phone)})
            .finish();
        tx.changed(ShopChange::Settings);
        tx.commit();
    } catch (const DbError& e) {
        // apply() is not reached, so the session keeps its old texts.
        return ActionResult::failed(e.text());
    }
    apply(texts, m_session);
    return ActionResult::ok();
}
