#include "salesdesk/ui/RowNumberHeader.h"

RowNumberHeader::RowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    // As a table view's own row header.
    setSectionsClickable(true);
    setHighlightSections(true);
}

void RowNumberHeader::setModel(QAbstractItemModel* model)
{
    if (this->model())
        disconnect(this->model(), nullptr, this, nullptr);
    QHeaderView::setModel(model);
    forget();
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &RowNumberHeader::forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RowNumberHeader::forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RowNumberHeader::forget);
}

QSize RowNumberHeader::sizeHint() const
{
    // Qt measures the first and last hundred sections only; so does it here, past 200.
    if (count() > 200)
        return QHeaderView::sizeHint();
    for (; m_measured < count(); ++m_measured)
        if (!isSectionHidden(m_measured))
            m_hint = m_hint.expandedTo(sectionSizeFromContents(m_measured));
    return m_hint;
}

void RowNumberHeader::forget()
{
    m_measured = 0;
    m_hint = QSize(0, 0);
}
