// The folders of src/ stand on floors: common, the data store, the subsystems' services,
// the windows' shared pieces, the subsystems' windows, the app. A file includes only its own
// floor or the ones below, and no two folders reach each other through their includes, so
// that any folder can be read, built and tested with only what lies under it.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct Include
{
    QString file;   // relative to src/
    QString header; // as written in the include
};

// Every quoted include of every source under src/, by the including file.
QList<Include> readIncludes()
{
    const QDir src(QStringLiteral(SOURCE_DIR "/src"));
    static const QRegularExpression quoted(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    QList<Include> out;
    QDirIterator it(src.path(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString file = src.relativeFilePath(path);
        while (!f.atEnd()) {
            const auto m = quoted.match(QString::fromUtf8(f.readLine()));
            if (m.hasMatch() && m.captured(1).contains(u'/'))
                out.append({file, m.captured(1)});
        }
    }
    return out;
}

QString folderOf(const QString& path)
{
    return path.section(u'/', 0, 0);
}

// The floor a file or header stands on; higher floors may include lower ones.
int floorOf(const QString& path)
{
    const QString folder = folderOf(path);
    if (folder == u"common")
        return 0;
    if (folder == u"datastore")
        return 1;
    if (folder == u"widgets")
        return 3;
    if (folder == u"app")
        return 5;
    return path.section(u'/', 1, 1) == u"ui" ? 4 : 2;
}

QString floorName(int floor)
{
    static const QStringList names = {QStringLiteral("common"), QStringLiteral("data store"),
                                      QStringLiteral("services"), QStringLiteral("windows' shared pieces"),
                                      QStringLiteral("windows"), QStringLiteral("app")};
    return names.value(floor);
}

TEST(FloorsTest, EveryIncludeReachesItsOwnFloorOrOneBelow)
{
    const QList<Include> includes = readIncludes();
    ASSERT_GT(includes.size(), 500) << "the sources were not found under " SOURCE_DIR;
    for (const Include& i : includes) {
        if (!QFile::exists(QStringLiteral(SOURCE_DIR "/src/") + i.header))
            continue; // a header of a library, not of this house
        EXPECT_LE(floorOf(i.header), floorOf(i.file))
            << i.file.toStdString() << " (" << floorName(floorOf(i.file)).toStdString() << ") includes "
            << i.header.toStdString() << " (" << floorName(floorOf(i.header)).toStdString() << ")";
    }
}

TEST(FloorsTest, NoTwoFoldersReachEachOther)
{
    // Which folder includes which, with one include that ties them, to name in a failure.
    QMap<QString, QMap<QString, Include>> edges;
    for (const Include& i : readIncludes()) {
        const QString from = folderOf(i.file), to = folderOf(i.header);
        if (from != to && QFile::exists(QStringLiteral(SOURCE_DIR "/src/") + i.header))
            edges[from].insert(to, i);
    }
    const auto reach = [&](const QString& start) {
        QSet<QString> seen;
        QStringList toVisit = {start};
        while (!toVisit.isEmpty())
            for (const QString& next : edges.value(toVisit.takeLast()).keys())
                if (!seen.contains(next)) {
                    seen.insert(next);
                    toVisit << next;
                }
        return seen;
    };
    QHash<QString, QSet<QString>> reached;
    for (const QString& folder : QDir(QStringLiteral(SOURCE_DIR "/src")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        reached.insert(folder, reach(folder));
    for (auto a = reached.cbegin(); a != reached.cend(); ++a)
        for (const QString& b : a.value())
            if (a.key() < b && reached.value(b).contains(a.key())) {
                const Include there = edges.value(a.key()).value(b);
                const Include back = edges.value(b).value(a.key());
                ADD_FAILURE() << a.key().toStdString() << " and " << b.toStdString()
                              << " reach each other, e.g. " << there.file.toStdString() << " -> "
                              << there.header.toStdString() << " and " << back.file.toStdString() << " -> "
                              << back.header.toStdString() << " (or through other folders)";
            }
}

} // namespace
