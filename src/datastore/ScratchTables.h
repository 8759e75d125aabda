#pragma once

#include "common/Decimal.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <optional>

class Database;

// The one way to the scratch tables songhuodantmp and songhuodantmp1 (the document on
// the desk and the analyses' working rows).
//
// The desk and the back-office windows (purchasing and its relatives) are open side by
// side, and both keep their document in songhuodantmp. Each row carries its owner in
// `yongtu`, and on a database other tills share the till's name too (Database::terminal),
// so that no window and no till commits, shows or clears another's lines.
class ScratchTables
{
public:
    enum class Owner {
        Desk,       // the sales desk (and the customer return slip printed from its lines)
        BackOffice, // stock-in, return to supplier, purchase order
        Return,     // the sales return window's document
        Quotation,  // the quotation being put together
    };

    explicit ScratchTables(const Database& db);

    bool deskHasLines() const;
    // Empties songhuodantmp1, the analyses' working rows (call inside the caller's
    // transaction when it has one).
    void clearAnalyses() const;

    // --- the document being built in songhuodantmp (purchasing and its relatives) ---
    struct DocumentLine
    {
        qint64 id = 0; // row order of the document
        QString bianma;
        QString pinming;
        QString danwei;
        Decimal shuliang;
        Decimal danjia;
        Decimal jine;
        QString beizhu;
        QString shijian;
        QString kind; // which document the line belongs to (stock-in, return, order)
        QString tiaoma; // the barcode a new product brings with it
        Decimal huansuan = Decimal::fromInt(1); // base units in one of the line's unit (danwei)
    };
    // Empties the back office's lines of songhuodantmp only.
    void clearDocument() const;
    void addDocumentLine(const DocumentLine& line) const;
    QList<DocumentLine> documentLines(Owner owner = Owner::BackOffice) const;
    // The lines for a grid, in document order, as a scrollable query; columns id, bianma,
    // pinming, danwei, shuliang, danjia, jine, beizhu, shijian.
    QSqlQuery openDocumentLines() const;
    void updateDocumentLine(qint64 id, const Decimal& shuliang, const Decimal& danjia,
                            const Decimal& jine) const;
    // Removes one line of the back office's document; false when there was no such line.
    bool deleteDocumentLine(qint64 id) const;
    // Sum of jine; nullopt when the document has no line.
    std::optional<Decimal> documentTotal() const;
    // Highest code of the four-digit category among the document's lines.
    std::optional<QString> maxDocumentCode(const QString& category4) const;
    // The code a line of this name already carries in the document.
    std::optional<QString> documentCodeOf(const QString& pinming) const;
    // The base units over the lines of one product (by code, or by name when code is empty).
    Decimal documentQuantityOf(const QString& bianma, const QString& pinming) const;
    // The committed lines stay for printing; marked with their number, a crash leaves them
    // as what they are rather than as a document still to commit.
    void markDocumentCommitted(const QString& number) const;
    // The kind of a document left uncommitted (an earlier run stopped in the middle of
    // it); nullopt when there is none.
    std::optional<QString> uncommittedDocumentKind() const;

    // --- the sales desk's document in songhuodantmp ---
    struct DeskLine
    {
        qint64 id = 0; // row order of the document
        QString kehu;
        QString bianma;
        QString pinming;
        QString danwei;
        Decimal shuliang;
        Decimal danjia;
        Decimal jine;
        QString beizhu;
        QString bianhao;
        QString shijian;
        QString fahuoren;
        Decimal beiyong1; // the line's profit
        Decimal huansuan = Decimal::fromInt(1); // base units in one of the line's unit (danwei)
    };
    void addDeskLine(const DeskLine& line, Owner owner = Owner::Desk) const;
    // With afterId only the lines added after that one (a grid appending what is new).
    QList<DeskLine> deskLines(Owner owner = Owner::Desk, qint64 afterId = 0) const;
    // A line's new quantity with the amount and profit that go with it; false when no such line.
    bool updateDeskLine(qint64 id, const Decimal& shuliang, const Decimal& jine, const Decimal& beiyong1,
                        Owner owner = Owner::Desk) const;
    // false when no such line.
    bool deleteDeskLine(qint64 id, Owner owner = Owner::Desk) const;
    struct DeskSums
    {
        Decimal amount; // sum of jine
        Decimal profit; // sum of beiyong1
    };
    // nullopt when the desk holds no line.
    std::optional<DeskSums> deskSums(Owner owner = Owner::Desk) const;
    // Empties the desk's document.
    void clearDesk(Owner owner = Owner::Desk) const;
    // Dates every line of the desk's document (a document taken over from an earlier day).
    void redateDesk(const QString& shijian) const;
    // Copies the desk's lines into songhuodan under the given document number.
    void copyDeskToSales(const QString& bianhao, Owner owner = Owner::Desk) const;
    // The desk grid's rows, scrollable for a model; column 0 is the id, then kehu, bianma,
    // pinming, danwei, shuliang, danjia, jine, beizhu.
    QSqlQuery openDeskGrid(Owner owner = Owner::Desk) const;

private:
    // The owner's mark in yongtu, with the till's name on a shared database.
    QString tag(Owner owner) const;

    const Database& m_db;
    const QString m_desk;
    const QString m_backOffice;
};
