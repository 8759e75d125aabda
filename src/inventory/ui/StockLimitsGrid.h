#pragma once

#include "common/AppContext.h"
#include "inventory/StockLimits.h"

#include <QVariantList>
#include <QWidget>

class QLabel;
class QTableView;
class StockLimitsModel;

// The limits screens' grid ("DataGrid2") under the line that says how a limit is changed:
// the upper and lower limits typed in, kept until they are stored.
class StockLimitsGrid : public QWidget
{
    Q_OBJECT
public:
    StockLimitsGrid(const AppContext& ctx, QWidget* parent);

    void setHint(const QString& text);
    // Errors are reported through databaseFailed().
    void showList(const ListQuery& list);
    // The list shown read again, unless none was shown yet: as many rows loaded, the
    // cursor and the scrolling kept.
    void reread();

    // A limit cell still being typed in is taken over.
    void finishEditing();
    bool editing() const;
    bool hasChanges() const;
    QList<StockLimits::Change> changes() const;
    void discardChanges();
    // The changes were stored: the grid shows what is stored now, the cursor where it was.
    void changesStored();

Q_SIGNALS:
    // A row with typed limits was left: they are to be stored at once.
    void rowLeftWithChanges();
    void editorClosed();
    void databaseFailed(const QString& text);

private:
    AppContext m_ctx;
    QLabel* m_hint = nullptr; // Label_shangxiaxian
    QTableView* m_view = nullptr;
    StockLimitsModel* m_model = nullptr;
    QString m_sql; // the list shown, read again after a save
    QVariantList m_params;
};
