#pragma once

#include "common/Decimal.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <optional>

class Database;

// The one way to the scratch tables songhuodantmp and songhuodantmp1 (the document on
// the desk and the analyses' working rows), so that they can later be kept per terminal.
class ScratchTables
{
public:
    explicit ScratchTables(const Database& db);

    // The first row a previous run left behind; its texts set the print heading.
    struct Leftover
    {
        QString kehu;
        QString dingdan;
        QString pinming;
        QString bianhao;
    };
    std::optional<Leftover> leftover() const;

    bool deskHasLines() const;
    // Empties both tables (call inside the caller's transaction when it has one).
    void clearAll() const;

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
    };
    void addDeskLine(const DeskLine& line) const;
    QList<DeskLine> deskLines() const;
    // false when no such line.
    bool deleteDeskLine(qint64 id) const;
    struct DeskSums
    {
        Decimal amount; // sum of jine
        Decimal profit; // sum of beiyong1
    };
    // nullopt when the desk holds no line.
    std::optional<DeskSums> deskSums() const;
    // Empties the desk's document (songhuodantmp).
    void clearDesk() const;
    // Copies the desk's lines into songhuodan under the given document number.
    void copyDeskToSales(const QString& bianhao) const;
    // The desk grid's rows, scrollable for a model; column 0 is the id, then kehu, bianma,
    // pinming, danwei, shuliang, danjia, jine, beizhu.
    QSqlQuery openDeskGrid() const;

private:
    const Database& m_db;
};
