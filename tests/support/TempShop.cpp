/*
 * Builds a throwaway shop in a temporary folder, with helpers that put accounts, sessions and
 * pictures into it. make() requires the folder to be newly created, registers it and opens the
 * database, and ok() is true only when the open succeeded. makeOlderShop writes a database at an
 * earlier schema step, so that a later open of the folder upgrades it.
 */
#include "TempShop.h"

#include "masterdata/ProductImages.h"
#include "users/LoginService.h"
#include "common/PasswordHasher.h"

#include "datastore/Schema.h"

#include <QDir>
#include <QImage>
#include <QSettings>

TempShop::TempShop()
{
    make();
}

// The folder is made under parent, with a random suffix in place of XXXXXX.
TempShop::TempShop(const QString& parent) : dir(parent + QStringLiteral("/shop-XXXXXX"))
{
    make();
}

void TempShop::make()
{
    folder = std::make_unique<DataFolder>(dir.path());
    // A folder that already existed, or a failure, leaves m_ok false, with m_error as prepare set
    // it.
    if (folder->prepare(&m_error) != DataFolder::Prepared::Created)
        return;
    folder->registerIfMarked(&m_error);
    m_ok = folder->openDatabase(db, &m_error);
}

void TempShop::addUser(const QString& name, const QString& prefix, const QString& password,
                       bool adminMarker, const QString& beiyong) const
{
    // The prefix goes before the hash: prefix "x" and hash H store "xH".
    const QString mima = prefix + PasswordHasher::hash(password);
    // With adminMarker, yuangong holds the trimmed name followed by the stored mima; otherwise it
    // is null.
    db.exec(QStringLiteral("INSERT INTO yonghu(name, mima, yuangong, beiyong) VALUES (?, ?, ?, ?)"),
            {name, mima, adminMarker ? QVariant(name.trimmed() + mima) : QVariant(), beiyong})
        .finish();
}

bool TempShop::logIn(const QString& name, const QString& password, Session* into)
{
    // The check runs against the given session when one is passed, else the shop's own.
    LoginService login(db, into ? *into : session);
    return login.check(name, password).outcome == LoginService::Outcome::Success;
}

void TempShop::signInAdmin(bool administrator)
{
    session.CurrentUser = QStringLiteral("admin");
    session.CurrentUserKey = QStringLiteral("admin88key");
    // An empty AdminKey is what leaves the session with an operator's rights.
    session.AdminKey = administrator ? session.CurrentUserKey : QString();
    session.TodayText = QStringLiteral("2025-06-30");
}

bool TempShop::addPicture(const QString& product, QSize size, const QColor& colour) const
{
    QDir().mkpath(folder->imageDir());
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    // Saved as JPEG at the path ProductImages gives for the product, creating the images folder
    // first.
    return picture.save(ProductImages::pathFor(folder->imageDir(), product), "JPG");
}

bool makeOlderShop(const DataFolder& folder, int version, const std::function<void(const Database&)>& fill)
{
    {
        Database old;
        ConnectionSettings s;
        s.database = folder.databasePath();
        if (!old.open(s, nullptr))
            return false;
        // The first `version` migrations, so version must not exceed how many there are.
        const std::vector<Schema::Migration> steps(Schema::migrations().begin(),
                                                   Schema::migrations().begin() + version);
        // Only those steps run here; the later ones are left for the upgrade when the folder is
        // opened.
        Schema::upgrade(old, steps);
        Schema::seed(old, folder.initialAccount());
        if (fill)
            fill(old);
    }
    // Points the settings at the database file, after the block above has finished writing to it.
    QSettings(folder.settingsPath(), QSettings::IniFormat).setValue("datasource/database", folder.databasePath());
    return true;
}
