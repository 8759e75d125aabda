#pragma once

#include "common/Messages.h"
#include "salesdesk/SalesDraft.h"

#include <QCoreApplication>
#include <QString>

// What a catalogue or customer edit tells the operator: done or refused, and the message
// either way (an empty text shows nothing, e.g. a deletion that matched no row).
struct EditOutcome
{
    bool done = false;
    DeskNotice notice;
    QString value; // what the window shows next (a proposed code, a new product code)

    static EditOutcome refused(const QString& text) { return {false, DeskNotice::stop(text), {}}; }
    static EditOutcome quiet() { return {}; }
    static EditOutcome ok(const QString& value = {}) { return {true, {}, value}; }
    // The database refused: what the operator can do about it (a full disk, a database
    // another program holds) in their language, the engine's own text as the detail.
    static EditOutcome failed(const QString& error)
    {
        return {false,
                {Messages::databaseError(QCoreApplication::translate("Prompter", "操作没有完成。"), error),
                 QCoreApplication::translate("Prompter", "警告"), Prompter::Icon::Exclamation},
                {}};
    }
};

// Catalogue edits are an administrator's right, checked by every writing service here.
inline QString noRightsText()
{
    return QCoreApplication::translate("EditOutcome", "权限不够！只有管理员可以处理。");
}
