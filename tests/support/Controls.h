#pragma once

#include "TempShop.h"
#include "common/AppContext.h"

#include <QObject>
#include <QString>

// A window's control, found by its object name as a user finds it by its place; a control
// that is not there ends the test program, naming it.
template <typename T>
T* find(const QObject& in, const char* name)
{
    T* control = in.findChild<T*>(QString::fromLatin1(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}

template <typename T>
T* find(const QObject* in, const char* name)
{
    return find<T>(*in, name);
}

// What a window of the shop is handed, from a throwaway shop.
inline AppContext contextOf(TempShop& shop)
{
    return {shop.db, shop.session, *shop.folder, shop.prompter};
}
