/*
 * Lays out the return slip's title and a single heading row. Customer, shipper and staff are
 * free-typing combos, the number is read-only and the date a plain box. The getters read whatever
 * is shown, the setters let the window fill in the number, date and shipper, and the show methods
 * refill the lists while keeping typed text. typing() lets the window hold off a refresh while the
 * user is busy in any of the three combos.
 */
#include "returns/ui/ReturnHeading.h"

#include "widgets/FormHelpers.h"
#include "returns/ui/ReturnBoxes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::caption;

ReturnHeading::ReturnHeading(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(tr("开 销 售 退 货 单"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    heading->setAlignment(Qt::AlignCenter);
    QFont big = heading->font();
    // The title is drawn six points larger than the default font, and bold.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    heading->setFont(big);
    layout->addWidget(heading);

    auto* header = new QHBoxLayout;
    m_customer = ReturnBoxes::combo("DataCombo1", this);
    m_number = box(QStringLiteral("Text9"), this);
    // The number is shown only through setNumber; the user cannot edit it.
    m_number->setReadOnly(true);
    m_date = box(QStringLiteral("Text10"), this);
    m_shipper = ReturnBoxes::combo("DataCombo4", this);
    m_staff = ReturnBoxes::combo("DataCombo6", this);
    header->addWidget(caption(tr("客  户："), this));
    // Stretch 2 against 1 for the other boxes gives the customer box twice their share of the
    // spare width.
    header->addWidget(m_customer, 2);
    header->addWidget(caption(tr("编  号："), this));
    header->addWidget(m_number, 1);
    header->addWidget(caption(tr("日  期："), this));
    header->addWidget(m_date, 1);
    header->addWidget(caption(tr("发货人："), this));
    header->addWidget(m_shipper, 1);
    header->addWidget(caption(tr("业绩"), this));
    header->addWidget(m_staff, 1);
    layout->addLayout(header);
}

QString ReturnHeading::customer() const
{
    // On an editable combo this is the typed text, even when no list entry matches it.
    return m_customer->currentText();
}

QString ReturnHeading::shipper() const
{
    return m_shipper->currentText();
}

QString ReturnHeading::staff() const
{
    return m_staff->currentText();
}

QString ReturnHeading::number() const
{
    return m_number->text();
}

QString ReturnHeading::date() const
{
    // Only the date is trimmed; the combo texts are returned exactly as typed.
    return m_date->text().trimmed();
}

void ReturnHeading::setNumber(const QString& number)
{
    m_number->setText(number);
}

void ReturnHeading::setDate(const QString& date)
{
    m_date->setText(date);
}

void ReturnHeading::setShipper(const QString& shipper)
{
    // Setting the edit text lets a shipper that is not in the list still show.
    m_shipper->setEditText(shipper);
}

void ReturnHeading::keepStaff()
{
    // Writing the text back keeps the same staff member but clears the modified flag, so typing()
    // stops counting this box unless its list is open.
    m_staff->setEditText(m_staff->currentText());
}

void ReturnHeading::showCustomers(const QStringList& entries)
{
    ReturnBoxes::fill(m_customer, entries);
}

void ReturnHeading::showShippers(const QStringList& entries)
{
    ReturnBoxes::fill(m_shipper, entries);
}

void ReturnHeading::showStaff(const QStringList& entries)
{
    ReturnBoxes::fill(m_staff, entries);
}

bool ReturnHeading::typing() const
{
    // A single combo being typed in is enough to report typing.
    for (const QComboBox* c : {m_customer, m_shipper, m_staff})
        if (ReturnBoxes::typing(c))
            return true;
    return false;
}
