#pragma once

#include "common/AppContext.h"
#include "datastore/ShopChange.h"
#include "datastore/ListQuery.h"

#include <QDialog>

#include <functional>

class AmountsModel;
class ExportTable;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class QVBoxLayout;
struct ListSheet;

// The frame the query and list screens share: a title, up to two selectors with their
// captions, the grid (rows fetched as it scrolls), a row of totals and a row of buttons.
// A screen adds its own totals, buttons and panels and fills the parts it uses.
class QueryFrame : public QDialog
{
    Q_OBJECT
public:
    QueryFrame(AppContext ctx, const QString& formName, QWidget* parent = nullptr);

    // Replaces the printer: the sheet a print would send goes to the hook instead.
    using PrintHook = std::function<void(const ListSheet&)>;
    void setPrintHook(PrintHook hook) { m_printHook = std::move(hook); }

protected:
    // Shows a new screen modal over the desk; it is deleted when it closes.
    template <class Screen>
    static Screen* showModal(Screen* screen)
    {
        screen->setAttribute(Qt::WA_DeleteOnClose);
        screen->setModal(true);
        screen->show();
        return screen;
    }

    // A selector: an editable list box (DataCombo1 / DataCombo2) with its caption.
    struct Selector
    {
        QLabel* caption = nullptr;
        QComboBox* box = nullptr;
        QSqlQueryModel* model = nullptr;
        void show(bool shown) const;
    };
    Selector addSelector(const QString& name);
    // Fills a selector from a list query; false after a database error (shown).
    bool fillSelector(const Selector& s, const ListQuery& list);

    QLabel* addTotal(const QString& caption, const QString& name);
    QPushButton* addButton(const QString& name, const QString& text, const QString& tip = {});

    // Binds the grid; false after a database error (shown).
    bool showRows(const ListQuery& list);
    void clearRows();

    // What another till commits while the screen is open is read again by `reread`
    // (the screen is modal: this program's own windows cannot change it meanwhile).
    void followChanges(ShopChange::Kinds kinds, std::function<void()> reread);
    // Runs `reread` with the grid's current row and scroll position kept.
    void keepingPlace(const std::function<void()>& reread);
    // Fills a selector again, keeping what it shows typed or chosen; false after a database error.
    bool refillSelector(const Selector& s, const ListQuery& list);

    void stop(const QString& text); // "提示", stop sign
    void databaseError(const QString& text);
    void printSheet(const ListSheet& sheet, const QString& documentName);
    void saveExport(const ExportTable& table, const QString& stem);

    // The screen's buttons, all made by now, take the shared Enter rule.
    void showEvent(QShowEvent* event) override;

    AppContext m_ctx;
    QLabel* m_title = nullptr; // Label1
    QVBoxLayout* m_body = nullptr;
    QHBoxLayout* m_selectors = nullptr;
    QTableView* m_grid = nullptr; // DataGrid1
    AmountsModel* m_model = nullptr;
    QHBoxLayout* m_totals = nullptr;
    QHBoxLayout* m_buttons = nullptr;

private:
    bool m_enterKeysSet = false;
    PrintHook m_printHook;
};
