#pragma once

#include <QHash>
#include <QSettings>
#include <QString>

#include <optional>

// The settings file as the owner may have typed it: sections and keys in any case, values
// as they stand (QSettings would read "a,b" as a list and rewrite every line it does not
// own), UTF-8 or GBK.
namespace IniText {

// The lines of one section as typed, keys in lower case.
QHash<QString, QString> typedValues(const QString& path, const QString& section);

// One section of the settings file. A plain typed value is taken as it stands; a quoted
// or escaped one (as QSettings writes a value that needs it) as QSettings reads it.
class SectionReader
{
public:
    SectionReader(const QString& path, const QString& section);
    QString text(const QString& key, const QString& fallback) const;

private:
    QSettings m_ini;
    QHash<QString, QString> m_typed;
};

// Sets (or, with nullopt, removes) one key of one section and leaves every other line byte
// for byte. The new file is synced before it replaces the old one and stays the owner's
// only. True when the file holds the value (also when nothing had to change).
bool setValue(const QString& path, const QString& section, const QString& key, const std::optional<QString>& value);
// Takes one section out (the first account's, once its password is hashed in the
// database), every other line byte for byte. False when nothing was taken out.
bool removeSection(const QString& path, const QString& section);

} // namespace IniText
