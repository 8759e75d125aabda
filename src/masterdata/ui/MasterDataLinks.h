#pragma once

#include "common/AppContext.h"

class QWidget;

// What the picking windows (purchasing, inventory, returns) get from master data: the
// "速查" caption's double-click opens the keyword editor and their keyword lists follow
// its changes; with `categoryMenu`, a "商品分类" menu entry opens the category window.
// Calling it again for the same window adds nothing.
void linkMasterData(AppContext ctx, QWidget* window, bool categoryMenu = false);

// Opens the keyword editor over `parent`; the parent's product pickers reload their
// keyword lists whenever it changes them.
void openKeywordEditor(AppContext ctx, QWidget* parent);
