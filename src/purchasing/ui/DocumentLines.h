#pragma once

#include "common/AppContext.h"

#include <QObject>

class PurchaseDocument;
struct PurchaseListing;
class PurchaseGrid;
class PurchaseLinesModel;

// The document's lines in the shared grid: read from the scratch table, a cell edit or
// Delete on a line handed to the document while it allows editing, and the total.
class DocumentLines : public QObject
{
    Q_OBJECT
public:
    DocumentLines(AppContext ctx, PurchaseDocument& document, PurchaseGrid* grid, PurchaseLinesModel* model,
                  QObject* parent);

    // The lines as they stand, editable while the document allows it.
    void show();
    // Their total, through totalChanged().
    void showTotal();
    // The rows a query found, read only, in place of the lines.
    void showFound(const PurchaseListing& listing);

Q_SIGNALS:
    void totalChanged(const QString& total);
    // A line was deleted: the last one gone, there is nothing left to commit.
    void lineDeleted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool edited(qint64 lineId, const QString& quantity, const QString& price);
    void deleteCurrentLine();

    AppContext m_ctx;
    PurchaseDocument& m_document;
    PurchaseGrid* m_grid;
    PurchaseLinesModel* m_model;
};
