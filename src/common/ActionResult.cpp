/*
 * Builds the stock notices and results that Notice and ActionResult declare; each title is
 * translated in the "Prompter" context through the local tr helper.
 */
#include "common/ActionResult.h"

#include <QCoreApplication>

namespace {
QString tr(const char* text)
{
    return QCoreApplication::translate("Prompter", text);
}
} // namespace

Notice Notice::stop(const QString& text)
{
    return {text, tr("提示"), Prompter::Icon::Stop};
}

Notice Notice::databaseFailed(const QString& what, const QString& engineText)
{
    return {Messages::databaseError(what, engineText), tr("警告"), Prompter::Icon::Exclamation, true};
}

std::optional<Notice> Notice::numberProblem(const QString& text, Messages::NumberKind kind)
{
    // Messages::numberProblem gives an empty optional for an acceptable or empty text, so a notice
    // is made only when a problem is named.
    if (const auto problem = Messages::numberProblem(text, kind))
        return stop(*problem);
    return std::nullopt;
}

void show(Prompter& prompter, const Notice& notice)
{
    if (!notice.isEmpty())
        prompter.inform(notice.text, notice.title, notice.icon);
}

ActionResult ActionResult::failed(const QString& engineText)
{
    return failed(tr("操作没有完成。"), engineText);
}
