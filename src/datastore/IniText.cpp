/*
 * Reads and edits INI settings files directly, keeping each file's encoding (UTF-8 with or without
 * a BOM, or GB18030), line endings and layout. typedValues reads one section's raw text.
 * SectionReader prefers that raw text, unquotes it with the same escapes written() uses, and falls
 * back to QSettings for the rest. setValue and removeSection rebuild the file in memory and hand
 * it to replaceFile, which writes a synced temporary file and renames it over the old one.
 */
#include "datastore/IniText.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <unistd.h>

namespace IniText {
namespace {

// Notepad on a Chinese Windows long saved in GBK; anything that is not UTF-8 is read so.
QString decode(const QByteArray& raw, bool* gbk = nullptr)
{
    // The BOM is cut before decoding, so the GB18030 fallback never reads its bytes as text.
    QByteArray data = raw;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(data);
    if (gbk)
        *gbk = false;
    // One invalid UTF-8 sequence anywhere sends the whole file to GB18030; without that codec the
    // UTF-8 text stays and gbk stays false, so setValue would write UTF-8 back.
    if (utf8.hasError()) {
        QStringDecoder gb("GB18030");
        if (gb.isValid()) {
            text = gb.decode(data);
            if (gbk)
                *gbk = true;
        }
    }
    return text;
}

// A value QSettings and the typed reader both read back as it was written.
QString written(const QString& value)
{
    // Surrounding spaces count as not plain because they would be trimmed on reading; for example
    // a value of `C:\x` is written `"C:\\x"`, and ` a"b` is written `" a\"b"`.
    const bool plain = !value.contains(QLatin1Char('\\')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')) && !value.startsWith(QLatin1Char('"')) && value.trimmed() == value;
    if (plain)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A value in quotes with the escapes written() uses, read without QSettings (whose cache
// may not have seen a change made within the same moment); nullopt for anything else.
std::optional<QString> unquoted(const QString& typed)
{
    // For example `"a\nb"` gives a, a line break and b; a bare quote inside the quotes gives
    // nullopt.
    if (typed.size() < 2 || !typed.startsWith(QLatin1Char('"')) || !typed.endsWith(QLatin1Char('"')))
        return std::nullopt;
    QString out;
    for (qsizetype i = 1; i < typed.size() - 1; ++i) {
        const QChar c = typed.at(i);
        if (c == QLatin1Char('"'))
            return std::nullopt;
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash just before the closing quote has nothing left to escape.
        if (++i >= typed.size() - 1)
            return std::nullopt;
        switch (typed.at(i).unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case '"': out += QLatin1Char('"'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        default: return std::nullopt; // QSettings' own escapes
        }
    }
    return out;
}

// Synced before it replaces the old file: a full disk never leaves the settings cut off.
bool replaceFile(const QString& path, const QByteArray& bytes)
{
    // The temporary file sits beside the target, so the rename stays in one directory and replaces
    // the old file in one step.
    const QString temp = path + QStringLiteral(".new");
    QFile f(temp);
    const bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush()
        && ::fsync(f.handle()) == 0;
    f.close();
    if (ok) {
        // The replaced file ends up readable and writable by its owner only, whatever the old file
        // allowed.
        QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0)
            return true;
    }
    // On any failure the old file is left as it was and only the temporary file goes.
    QFile::remove(temp);
    return false;
}

// Both the brackets and the name are trimmed, so "[ Db ]" gives "Db".
bool isHeader(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

} // namespace

// Keys come back lowercased and values trimmed but still quoted. Every section of that name is
// read, case-insensitively, and a later line of the same key replaces an earlier one. An
// unreadable file gives an empty hash.
QHash<QString, QString> typedValues(const QString& path, const QString& section)
{
    QHash<QString, QString> values;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return values;
    const QString text = decode(f.readAll());
    bool inside = false;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inside = line.endsWith(QLatin1Char(']'))
                && line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inside || eq <= 0 || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        values.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
    }
    return values;
}

SectionReader::SectionReader(const QString& path, const QString& section)
    : m_ini(path, QSettings::IniFormat)
    , m_typed(typedValues(path, section))
{
    m_ini.beginGroup(section);
}

// The order: raw text without quotes or backslashes, then the unquoted text, then what QSettings
// reads as a string, then `fallback` when the key is absent, and last the raw text with only its
// outer quotes removed.
QString SectionReader::text(const QString& key, const QString& fallback) const
{
    const auto it = m_typed.constFind(key);
    if (it != m_typed.cend() && !it->startsWith(QLatin1Char('"')) && !it->contains(QLatin1Char('\\')))
        return *it;
    if (it != m_typed.cend())
        if (const auto plain = unquoted(*it))
            return *plain;
    const QVariant v = m_ini.value(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    if (it == m_typed.cend())
        return fallback;
    return it->size() >= 2 && it->startsWith(QLatin1Char('"')) && it->endsWith(QLatin1Char('"'))
        ? it->mid(1, it->size() - 2)
        : *it;
}

// A nullopt `value` removes the key. A file that does not exist is read as empty and created.
// Returns false only when the file cannot be read or replaced.
bool setValue(const QString& path, const QString& section, const QString& key, const std::optional<QString>& value)
{
    QByteArray raw;
    {
        QFile f(path);
        if (f.exists() && !f.open(QIODevice::ReadOnly))
            return false;
        raw = f.isOpen() ? f.readAll() : QByteArray();
    }
    const bool bom = raw.startsWith("\xEF\xBB\xBF");
    bool gbk = false;
    QStringList lines = decode(raw, &gbk).split(QLatin1Char('\n'));
    // One CRLF anywhere makes every new line end in "\r", since the lines are joined with '\n'
    // alone.
    const bool crlf = raw.contains("\r\n");
    const bool endsWithEol = raw.isEmpty() || raw.endsWith('\n');
    // Splitting text that ends in '\n' leaves an empty last piece. It is removed here, and the
    // line end is added back after the join.
    if (endsWithEol && !lines.isEmpty())
        lines.removeLast(); // what follows the last line end

    // Where the section is, where its last key line is, and the key's own line.
    qsizetype sectionAt = -1, lastInSection = -1, keyAt = -1;
    bool inside = false;
    // Every header of the section's name turns `inside` on again, so a key in a repeated section
    // is found too. Its first line is the one changed.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (isHeader(lines.at(i), &name)) {
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inside && sectionAt < 0) {
                sectionAt = i;
                lastInSection = i;
            }
            continue;
        }
        if (!inside)
            continue;
        const QString t = lines.at(i).trimmed();
        if (!t.isEmpty())
            lastInSection = i;
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq > 0 && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))
            && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0 && keyAt < 0)
            keyAt = i;
    }

    const QString newLine = value ? key + QLatin1Char('=') + written(*value) + (crlf ? QStringLiteral("\r") : QString())
                                  : QString();
    if (keyAt >= 0) {
        // An unchanged line leaves the file as it is, "\r" included in the comparison.
        if (value && lines.at(keyAt) == newLine)
            return true;
        if (value)
            lines[keyAt] = newLine;
        else
            lines.removeAt(keyAt);
    } else if (!value) {
        return true; // nothing to remove: the file is not touched
    } else if (sectionAt >= 0) {
        // The new key goes after the section's last non-blank line, so blank lines before the next
        // header stay below it.
        lines.insert(lastInSection + 1, newLine);
    } else {
        // A new section is set off from earlier text by one blank line.
        if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
            lines.append(crlf ? QStringLiteral("\r") : QString());
        lines.append(QLatin1Char('[') + section + QLatin1Char(']') + (crlf ? QStringLiteral("\r") : QString()));
        lines.append(newLine);
    }

    QString text = lines.join(QLatin1Char('\n'));
    // An added line always ends the file with a line end. A file that had none keeps none when a
    // line is replaced or removed.
    if (endsWithEol || keyAt < 0)
        text += QLatin1Char('\n');
    QByteArray out;
    // The text is written back in the encoding it was read in, with the BOM restored if it had
    // one.
    if (gbk) {
        QStringEncoder gb("GB18030");
        out = gb.encode(text);
    } else {
        out = text.toUtf8();
    }
    if (bom)
        out.prepend("\xEF\xBB\xBF");

    return replaceFile(path, out);
}

// Drops every section of that name, from its header up to the next header. Returns false, touching
// nothing, when the file cannot be read or has no such section.
bool removeSection(const QString& path, const QString& section)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray existing = f.readAll();
    f.close();
    // Byte by byte: the header and key names are ASCII, which a GBK character never holds
    // at the start of a line.
    const QByteArray wanted = section.toLatin1().toLower();
    QByteArray kept;
    bool inside = false;
    bool dropped = false;
    for (const QByteArray& line : existing.split('\n')) {
        QByteArray bare = line.trimmed();
        // A BOM in front of the first line is ignored when matching the header.
        if (bare.startsWith("\xEF\xBB\xBF"))
            bare = bare.mid(3).trimmed();
        if (bare.startsWith('['))
            inside = bare.endsWith(']') && bare.mid(1, bare.size() - 2).trimmed().toLower() == wanted;
        if (inside) {
            dropped = true;
            continue;
        }
        kept += line + '\n';
    }
    if (!dropped)
        return false;
    // Each kept piece was given a line end, so a file that had none at its end loses the last one
    // again.
    if (!existing.endsWith('\n'))
        kept.chop(1);
    return replaceFile(path, kept);
}

} // namespace IniText
