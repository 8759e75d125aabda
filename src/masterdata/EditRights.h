#pragma once

#include <QCoreApplication>
#include <QString>

// Catalogue edits are an administrator's right, checked by every writing service here.
inline QString noRightsText()
{
    return QCoreApplication::translate("EditOutcome", "权限不够！只有管理员可以处理。");
}
