#pragma once

#include "common/AppContext.h"

class MainWindow;

// Connects the desk's menu entries, captions and buttons to the screens that exist.
void registerScreens(MainWindow& desk, AppContext ctx);
