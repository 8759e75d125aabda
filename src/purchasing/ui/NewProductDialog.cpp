/*
 * Builds a dialog with a name box and an optional barcode box above one confirm button. The caller
 * may prefill the barcode with setBarcode() before exec(), then reads productName() and barcode()
 * once the dialog is accepted. Only a click on the button accepts. Enter in either box just moves
 * focus to the button.
 */
#include "purchasing/ui/NewProductDialog.h"

#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"
#include "purchasing/PurchaseProducts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

NewProductDialog::NewProductDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xinshangpin"));
    setWindowTitle(tr("新商品入库"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("输入新商品名称及规格："), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text1"));
    m_name->setMinimumWidth(360);
    layout->addWidget(m_name);
    layout->addWidget(new QLabel(tr("条码（可扫描，没有可不填）："), this));
    m_barcode = new QLineEdit(this);
    m_barcode->setObjectName(QStringLiteral("Text2"));
    m_barcode->setMaxLength(64);
    layout->addWidget(m_barcode);
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(tr("确定"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    // Not auto-default, so giving the button focus does not make it the default button that Enter
    // in a box would press.
    ok->setAutoDefault(false);
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);
    // Enter moves on to "确定" rather than closing the dialog at once.
    // The barcode is optional (and filled in already after a scan): Enter in either box
    // moves on to "确定".
    connect(m_name, &QLineEdit::returnPressed, ok, qOverload<>(&QWidget::setFocus));
    connect(m_barcode, &QLineEdit::returnPressed, ok, qOverload<>(&QWidget::setFocus));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    enterPressesButtons(this);
}

QString NewProductDialog::barcode() const
{
    // Trimmed, so a barcode of only spaces reads back as empty, which counts as no barcode.
    return m_barcode->text().trimmed();
}

void NewProductDialog::setBarcode(const QString& barcode)
{
    m_barcode->setText(barcode);
}

QString NewProductDialog::productName() const
{
    // The typed text goes through PurchaseProducts::newProductName, and its result, not the raw
    // box text, is what the caller receives.
    return PurchaseProducts::newProductName(m_name->text());
}
