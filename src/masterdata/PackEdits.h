#pragma once

#include "common/ActionResult.h"
#include "masterdata/PackUnits.h"
#include "masterdata/ProductCatalog.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <optional>

class Database;
struct Session;

// "包装单位": the packs of one product as an administrator types them, checked and stored
// together with an audit row.
class PackEdits
{
    Q_DECLARE_TR_FUNCTIONS(PackEdits)

public:
    // One pack as typed; empty prices mean the base price times the factor.
    struct Row
    {
        qint64 id = 0; // the stored pack, 0 for a new one
        QString name;
        QString factor;
        QString barcode;
        QString retailPrice;
        QString wholesalePrice;
    };

    PackEdits(const Database& db, const Session& session);

    // The product's packs as the editor shows them. Throws DbError.
    QList<Row> rowsOf(qint64 productId) const;

    // Why the rows cannot be stored, naming the pack; nullopt when they can. Throws DbError.
    std::optional<QString> problem(const Product& product, const QList<Row>& rows) const;

    // Whether sales or purchase lines of the product were entered in that pack: they keep
    // their own unit and factor when the pack goes. Throws DbError.
    bool usedByDocuments(const Product& product, const QString& packName) const;
    static QString usedText() { return tr("已有单据使用这个包装，删除后旧单据不变。"); }
    static QString removeQuestion(const QString& packName, bool used)
    {
        const QString ask = tr("删除包装单位“%1”？").arg(packName);
        return used ? ask + u'\n' + usedText() : ask;
    }

    // Checks and stores the rows as the product's packs; administrators only.
    ActionResult save(qint64 productId, const QList<Row>& rows) const;

    // "1箱=200个，1盒=100个"; empty without packs.
    static QString sizesText(const QList<PackUnit>& packs, const QString& unit);

    // The typed rows as packs; nullopt with the reason when a number is no number.
    static std::optional<QList<PackUnit>> parsed(qint64 productId, const QList<Row>& rows, QString* reason);

private:
    const Database& m_db;
    const Session& m_session;
};
