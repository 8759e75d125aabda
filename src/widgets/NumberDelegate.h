#pragma once

#include "common/Decimal.h"
#include "common/Formats.h"

#include <QStyledItemDelegate>

// Numbers of a document grid as the desk shows them: amounts with two decimals, the rest
// exactly as stored (never a binary fraction like 12.499999), right-aligned.
class NumberDelegate : public QStyledItemDelegate
{
public:
    NumberDelegate(bool money, QObject* parent) : QStyledItemDelegate(parent), m_money(money) {}
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        const Decimal d = Decimal::fromVariant(value);
        return m_money ? formatMoney(d) : d.toString();
    }
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }

private:
    bool m_money;
};
