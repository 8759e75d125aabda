#pragma once

#include <QCoreApplication>

// Change notices are told once the event loop turns after the action: lets it turn, so a
// test reads what its action told.
inline void letNoticesArrive()
{
    QCoreApplication::processEvents();
}
