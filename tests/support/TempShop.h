#pragma once

#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"

#include <QColor>
#include <QSize>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Leaves in `folder` the database of a shop made by an earlier version: the schema steps up
// to `version`, seeded, then `fill` writes what that shop held. The settings file names it,
// so that opening the folder upgrades it.
bool makeOlderShop(const DataFolder& folder, int version, const std::function<void(const Database&)>& fill);

// A fresh shop in a throwaway data folder: database created, registered and open.
// The first account is the default one (admin / 888888).
class TempShop
{
public:
    TempShop();
    // The data folder made inside `parent` (a small disk, for instance).
    explicit TempShop(const QString& parent);

    QString home() const { return dir.path(); }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    // Adds a login account; mima = prefix + hash of password; marker as given.
    void addUser(const QString& name, const QString& prefix, const QString& password,
                 bool adminMarker, const QString& beiyong = {}) const;

    // Logs an account in through the login check, into `into` (else the shop's session).
    // True when the login succeeds.
    bool logIn(const QString& name, const QString& password, Session* into = nullptr);

    // The session as a login of "admin" leaves it, without going through the check;
    // administrator = false leaves out the administrator key (an operator's rights).
    void signInAdmin(bool administrator = true);

    // A plain picture of a product in the images folder; false if it could not be saved.
    bool addPicture(const QString& product, QSize size, const QColor& colour) const;

    QTemporaryDir dir;
    std::unique_ptr<DataFolder> folder;
    Database db;
    Session session;
    RecordingPrompter prompter;

private:
    void make();

    bool m_ok = false;
    QString m_error;
};
