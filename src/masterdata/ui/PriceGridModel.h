#pragma once

#include "masterdata/PriceEdits.h"

#include <QHash>
#include <QSet>
#include <QSqlQueryModel>

#include <functional>

// A lazy grid of pinming rows (the statements of PriceEdits) whose editable cells keep
// their edits until they are saved. A cell is checked before it takes a text; a refused
// text leaves the cell as it was. Edits survive a rebinding to another category.
class PriceGridModel : public QSqlQueryModel
{
    Q_OBJECT
public:
    // The check of one cell: nullopt to accept it.
    using Check = std::function<std::optional<Notice>(qint64 id, PriceEdits::Column, const QString& text)>;

    PriceGridModel(QSet<PriceEdits::Column> editable, Check check, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QList<PriceEdits::CellEdit> edits() const;
    bool hasEdits() const { return !m_edits.isEmpty(); }
    void dropEdits();

Q_SIGNALS:
    void refused(const Notice& notice);

private:
    qint64 idAt(int row) const;

    QSet<PriceEdits::Column> m_editable;
    Check m_check;
    QHash<qint64, QHash<int, QString>> m_edits;
    QList<qint64> m_order; // ids in the order they were first edited
};
