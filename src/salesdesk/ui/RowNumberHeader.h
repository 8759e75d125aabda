#pragma once

#include <QHeaderView>

// The row numbers beside the desk's lines. Its width is the widest number's, as Qt's own
// header measures it; a line appended measures only its own number instead of all of them
// again (what Qt does after every inserted row).
class RowNumberHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit RowNumberHeader(QWidget* parent);

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* model) override;

private:
    void forget();

    mutable int m_measured = 0; // sections measured into m_hint
    mutable QSize m_hint{0, 0};
};
