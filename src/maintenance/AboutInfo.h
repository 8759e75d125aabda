#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>

class Database;
class DataFolder;

// What the about screen tells: the program, where its data is, and the libraries it is
// built on with their licences.
class AboutInfo
{
    Q_DECLARE_TR_FUNCTIONS(AboutInfo)

public:
    struct Library
    {
        QString name;
        QString version; // as the library reports itself; empty when it cannot be asked
        QString licence;
        QString use;     // what the program uses it for
    };

    static QString programName();
    static QString version();
    // The program's own licence, which the linked Qt Charts (GPL-3.0) requires to be the GPL.
    static QString licence();
    // The data folder and the database in use (the file, or the server and its database).
    static QString dataFolder(const DataFolder& folder);
    static QString database(const Database& db);
    static QList<Library> libraries(const Database& db);
};
