#pragma once

#include "common/Prompter.h"
#include "common/Session.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"

#include <QTemporaryDir>
#include <memory>

// A fresh shop in a throwaway data folder: database created, registered and open.
// The first account is the default one (admin / 888888).
class TempShop
{
public:
    TempShop();

    QString home() const { return dir.path(); }
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }

    // Adds a login account; mima = prefix + hash of password; marker as given.
    void addUser(const QString& name, const QString& prefix, const QString& password,
                 bool adminMarker, const QString& beiyong = {}) const;

    QTemporaryDir dir;
    std::unique_ptr<DataFolder> folder;
    Database db;
    Session session;
    RecordingPrompter prompter;

private:
    bool m_ok = false;
    QString m_error;
};
