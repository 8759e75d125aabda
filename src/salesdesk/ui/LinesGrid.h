#pragma once

#include "salesdesk/ui/DeskLinesModel.h"

#include "common/AppContext.h"

#include <QTableView>

class DeskLinesModel;

// The lines of the document on the desk. A row is picked for deletion by a click or the
// Delete key; the desk decides whether deleting is open.
class LinesGrid : public QTableView
{
    Q_OBJECT
public:
    LinesGrid(AppContext ctx, QWidget* parent);

    // Reads the desk's lines again.
    void reload();
    // Shows the lines added since the last shown one; those shown stay as they are.
    void showAdded();
    // The scratch rows of the selected lines.
    QList<qint64> selectedIds() const;
    // The lines as shown.
    const DeskLinesModel::Lines& shownLines() const { return m_model->lines(); }

Q_SIGNALS:
    void rowPicked();
    void deleteKeyPressed();
    void databaseFailed(const QString& error);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void doItemsLayout() override;

private:
    AppContext m_ctx;
    DeskLinesModel* m_model = nullptr;
    int m_appendedFrom = -1; // rows appended since the last layout start here
};
