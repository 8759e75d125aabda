/*
 * Saves an ExportTable as a user-chosen .xlsx file and opens it. It suggests a timestamped name in
 * the default folder and asks through the chooser hook or a file dialog. It then writes with
 * XlsxWriter, through a cancellable background task from 20000 rows on, reports failures and opens
 * the file. The two hooks are program-wide statics, checked on every save.
 */
#include "reports/ui/ExportSaver.h"

#include "common/Messages.h"
#include "common/Prompter.h"
#include "widgets/BackgroundWork.h"
#include "reports/ExportTable.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QElapsedTimer>
#include <QUrl>

namespace {

ExportSaver::Chooser& chooserHook()
{
    // The statics start empty, so until setHooks is called save uses the dialog and the desktop
    // opener.
    static ExportSaver::Chooser hook;
    return hook;
}

ExportSaver::Opener& openerHook()
{
    static ExportSaver::Opener hook;
    return hook;
}

// Long exports are written off the interface thread behind a progress dialog that can
// cancel them; short ones are written at once.
constexpr qsizetype kLongExport = 20000;

bool writeWithProgress(const ExportTable& table, const QString& path, QString* error, QWidget* parent)
{
    // Below kLongExport rows the file is written at once on the calling thread, with no progress
    // callback.
    if (table.rows.size() < kLongExport)
        return XlsxWriter::write(table, path, error);
    bool ok = false;
    BackgroundWork::run(parent, ExportSaver::tr("输出数据"), ExportSaver::tr("正在生成表格……"), table.rows.size(),
                        [&](const BackgroundWork::Progress& progress) {
                            // The writer's row count goes to the progress dialog, and its answer
                            // decides whether writing goes on; the total is dropped, as
                            // BackgroundWork::run already has it.
                            ok = XlsxWriter::write(table, path, error, nullptr,
                                                   [&](qsizetype n, qsizetype) { return progress(n); });
                        });
    return ok;
}

} // namespace

ExportSaver::ExportSaver(Prompter& prompter, QWidget* parent) : m_prompter(prompter), m_parent(parent) {}

QString ExportSaver::defaultFolder()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when there is no documents location.
    if (docs.isEmpty())
        docs = QDir::homePath();
    return QDir(docs).filePath(tr("导出"));
}

QString ExportSaver::defaultFileName(const QString& stem, const QDateTime& at)
{
    return stem + at.toString(QStringLiteral("-yyyyMMdd-HHmmss")) + QStringLiteral(".xlsx");
}

void ExportSaver::setHooks(Chooser chooser, Opener opener)
{
    chooserHook() = std::move(chooser);
    openerHook() = std::move(opener);
}

QString ExportSaver::save(const ExportTable& table, const QString& stem)
{
    const QString folder = defaultFolder();
    // Created so the dialog opens in it; the result is not checked, since the writer creates the
    // target's folder itself.
    QDir().mkpath(folder);
    const QString suggested = QDir(folder).filePath(defaultFileName(stem, QDateTime::currentDateTime()));

    QString path;
    if (chooserHook()) {
        path = chooserHook()(m_parent, suggested);
    } else {
        path = QFileDialog::getSaveFileName(m_parent, tr("保存表格"), suggested,
                                            tr("Excel 表格 (*.xlsx)"));
    }
    if (path.isEmpty())
        return {};
    // Ignores case: "a.XLSX" stays, "a.xls" becomes "a.xls.xlsx".
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");

    QString error;
    if (!writeWithProgress(table, path, &error, m_parent)) {
        // A cancelled export shows no warning.
        if (error == XlsxWriter::cancelledText())
            return {};
        m_prompter.inform(tr("表格没有生成：%1").arg(error), tr("警告"), Prompter::Icon::Exclamation);
        return {};
    }
    if (openerHook()) {
        openerHook()(path);
    } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        m_prompter.inform(tr("表格已保存到 %1\n没有找到能打开它的程序。").arg(Messages::shortened(QDir::toNativeSeparators(path))),
                          tr("提示"), Prompter::Icon::Information);
    }
    return path;
}
