/*
 * Connects master-data actions to a window. linkMasterData marks the window with a dynamic
 * property so a second call returns early. It connects each ProductPicker already among the
 * window's children so it can open the keyword editor. For a QMainWindow with categoryMenu set, it
 * also adds a menu action that opens the category window. openKeywordEditor shows the editor and
 * connects its keywordsChanged signal to every picker's reload.
 */
#include "masterdata/ui/MasterDataLinks.h"

#include "masterdata/ui/CategoryWindow.h"
#include "masterdata/ui/KeywordEditor.h"
#include "masterdata/ui/ProductPicker.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>

void openKeywordEditor(AppContext ctx, QWidget* parent)
{
    KeywordEditor* editor = KeywordEditor::showOver(ctx, parent);
    // Qt::UniqueConnection stops a picker from being connected twice if showOver hands back an
    // editor already linked to it, which would reload the picker twice per change.
    for (ProductPicker* picker : parent->findChildren<ProductPicker*>())
        QObject::connect(editor, &KeywordEditor::keywordsChanged, picker, &ProductPicker::reload, Qt::UniqueConnection);
}

void linkMasterData(AppContext ctx, QWidget* window, bool categoryMenu)
{
    if (!window || window->property("masterDataLinked").toBool())
        return;
    window->setProperty("masterDataLinked", true);
    // Only pickers that are children at the time of this call are connected; pickers created later
    // get no link.
    for (ProductPicker* picker : window->findChildren<ProductPicker*>())
        QObject::connect(picker, &ProductPicker::keywordEditRequested, window,
                         [ctx, window] { openKeywordEditor(ctx, window); });
    auto* main = qobject_cast<QMainWindow*>(window);
    if (categoryMenu && main) {
        QAction* a = main->menuBar()->addAction(QCoreApplication::translate("MasterDataLinks", "商品分类"));
        a->setObjectName(QStringLiteral("shangpinfenlei"));
        QObject::connect(a, &QAction::triggered, window, [ctx, window] { CategoryWindow::showOver(ctx, window); });
    }
}
