/*
 * Supplies the static texts for the about screen. The program name, version and licence are fixed
 * strings, and the data folder and database are described from the settings in use. A table lists
 * the linked libraries; each version comes from that library's header macro or version function
 * where one is used. Rows without such a source leave the version empty. Only the SQLite row
 * queries the database, and only when the open database is SQLite.
 */
#include "maintenance/AboutInfo.h"

#include "datastore/DataFolder.h"
#include "datastore/Database.h"

#include <QDir>
#include <QtGlobal>

#include <cups/cups.h>
#include <openssl/opensslv.h>
#include <sodium/version.h>
#include <unicode/uversion.h>
#include <xlsxwriter/utility.h>
#include <zint.h>
#include <zip.h>
#include <zlib.h>

QString AboutInfo::programName()
{
    // Passed through tr so that a translation can replace the name shown.
    return tr("Tandrel进销存软件");
}

QString AboutInfo::version()
{
    return QStringLiteral("V3.51");
}

QString AboutInfo::licence()
{
    // The licence text goes through tr as one joined literal, so translators see it whole.
    return tr("本软件是自由软件，按 GNU 通用公共许可证第 3 版或（由您选择）任何更新的版本"
              "（GPL-3.0-or-later）发布，不提供任何担保。");
}

QString AboutInfo::dataFolder(const DataFolder& folder)
{
    // Shows the folder with native separators, so it appears as the platform writes paths, for
    // example with backslashes on Windows.
    return QDir::toNativeSeparators(folder.home());
}

QString AboutInfo::database(const Database& db)
{
    const ConnectionSettings& s = db.settings();
    // For SQLite only the file path is shown. For a server the text gives the database, host, port
    // and user, but not the password.
    if (db.isSqlite())
        return tr("SQLite 数据库文件 %1").arg(QDir::toNativeSeparators(s.database));
    // The two-string arg fills %1 and %2 in one call, and the chained calls then fill %3 with the
    // port and %4 with the user.
    return tr("PostgreSQL 数据库 %1（服务器 %2:%3，用户 %4）").arg(s.database, s.host).arg(s.port).arg(s.user);
}

// The list is rebuilt on every call. libzint reports one packed number, which is split by division
// and remainder: a packed 10203 gives 1.2.3.
QList<AboutInfo::Library> AboutInfo::libraries(const Database& db)
{
    QString sqliteVersion;
    // Only an SQLite database is asked for its version. With a server, or when the query throws,
    // the SQLite row's version stays empty.
    if (db.isSqlite()) {
        try {
            sqliteVersion = db.scalar(QStringLiteral("SELECT sqlite_version()")).toString();
        } catch (const DbError&) {
            // The version is only shown; the screen does without it.
        }
    }
    // Every library on the program's link line, and those they bring along.
    return {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion()), QStringLiteral("LGPL-3.0 / GPL-2.0"),
         tr("窗口、打印、数据库连接")},
        {QStringLiteral("Qt Charts"), QString::fromLatin1(qVersion()), QStringLiteral("GPL-3.0"),
         tr("销售分析和业绩统计的图表")},
        {QStringLiteral("CUPS (libcups)"),
         QStringLiteral("%1.%2.%3").arg(CUPS_VERSION_MAJOR).arg(CUPS_VERSION_MINOR).arg(CUPS_VERSION_PATCH),
         tr("Apache-2.0（附 GPL-2.0 链接例外）"), tr("打印机列表和小票打印")},
        {QStringLiteral("ICU"), QString::fromLatin1(U_ICU_VERSION), QStringLiteral("Unicode-3.0 (ICU License)"),
         tr("按拼音排序客户和电话簿")},
        {QStringLiteral("SQLite"), sqliteVersion, tr("公有领域 (public domain)"), tr("单机数据库")},
        {QStringLiteral("PostgreSQL libpq"), {}, QStringLiteral("PostgreSQL License"), tr("多台电脑共用的数据库")},
        {QStringLiteral("libxlsxwriter"), QString::fromLatin1(lxw_version()), QStringLiteral("BSD-2-Clause"),
         tr("输出电子表格 (.xlsx)")},
        {QStringLiteral("minizip"), {}, QStringLiteral("Zlib"), tr("libxlsxwriter 用来打包 .xlsx 文件")},
        {QStringLiteral("libzip"), QString::fromLatin1(zip_libzip_version()), QStringLiteral("BSD-3-Clause"),
         tr("读取导入的 .xlsx 文件")},
        {QStringLiteral("bzip2 (libbz2)"), {}, QStringLiteral("bzip2-1.0.6"), tr("libzip 用来解压")},
        {QStringLiteral("zlib"), QStringLiteral(ZLIB_VERSION), QStringLiteral("Zlib"), tr("压缩 .xlsx 文件")},
        {QStringLiteral("OpenSSL libcrypto"), QStringLiteral(OPENSSL_VERSION_STR), QStringLiteral("Apache-2.0"),
         tr("libxlsxwriter 用来给图片计算摘要")},
        {QStringLiteral("libsodium"), QString::fromLatin1(sodium_version_string()), QStringLiteral("ISC"),
         tr("密码保护 (Argon2id)")},
        {QStringLiteral("libzint"),
         QStringLiteral("%1.%2.%3").arg(ZBarcode_Version() / 10000).arg(ZBarcode_Version() / 100 % 100).arg(ZBarcode_Version() % 100),
         QStringLiteral("BSD-3-Clause"), tr("价签上的条码")},
        {QStringLiteral("WenQuanYi Micro Hei (文泉驿微米黑)"), {},
         tr("Apache-2.0 或 GPL-3.0+（附字体例外）"), tr("屏幕和单据上的汉字")},
    };
}
