#pragma once

#include <QSqlQueryModel>
#include <QTableView>

#include <functional>

// The rows of the purchasing grid: the document's lines (first column the hidden line id)
// or the rows of a purchase query. Prices show three decimals and amounts two; in a
// document the quantity and price cells can be edited, and an edit is handed to `onEdit`.
class PurchaseLinesModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    enum class Layout { Document, Query };
    // lineId, quantity text, price text; true when the line was stored.
    using EditHandler = std::function<bool(qint64 lineId, const QString& quantity, const QString& price)>;

    explicit PurchaseLinesModel(QObject* parent = nullptr);

    void show(QSqlQuery&& rows, Layout layout);
    Layout layout() const { return m_layout; }
    void setEditable(bool editable) { m_editable = editable; }
    void setEditHandler(EditHandler handler) { m_onEdit = std::move(handler); }

    int quantityColumn() const { return m_layout == Layout::Document ? 4 : 3; }
    int priceColumn() const { return quantityColumn() + 1; }
    int amountColumn() const { return quantityColumn() + 2; }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    Layout m_layout = Layout::Document;
    bool m_editable = false;
    EditHandler m_onEdit;
};

// The grid `DataGrid1`. finishEditing() stores a cell still being typed in, so that a
// commit started from the keyboard takes the edit over.
class PurchaseGrid : public QTableView
{
    Q_OBJECT
public:
    explicit PurchaseGrid(QWidget* parent = nullptr);
    void finishEditing();
    // A cell editor is open.
    bool isEditing() const { return state() == EditingState; }
    // Column widths of the model's layout; the name column takes the rest.
    void layoutColumns();

Q_SIGNALS:
    // A cell editor closed, by the user or by finishEditing().
    void editingEnded();

protected Q_SLOTS:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};
