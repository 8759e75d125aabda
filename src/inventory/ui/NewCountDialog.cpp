/*
 * Builds the dialog that fixes what a new stock count covers: three radio buttons choose the whole
 * shop, ticked categories or typed products, and only the box that belongs to the checked button
 * is enabled. The category list is filled once here, and each item carries its category code.
 * scope() and blind() hold no copied state; they read the widgets when called. If the whole-shop
 * button is checked, scope() returns a default-constructed CountScope.
 */
#include "inventory/ui/NewCountDialog.h"

#include "widgets/EnterKeys.h"
#include "widgets/FormHelpers.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

NewCountDialog::NewCountDialog(const QList<StockCount::Category>& categories, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("xinjianpandian"));
    setWindowTitle(tr("新建盘点"));
    m_whole = new QRadioButton(tr("全店"), this);
    m_whole->setObjectName(QStringLiteral("Option_quandian"));
    m_whole->setChecked(true);
    m_byCategory = new QRadioButton(tr("按分类"), this);
    m_byCategory->setObjectName(QStringLiteral("Option_fenlei"));
    m_byProduct = new QRadioButton(tr("指定商品"), this);
    m_byProduct->setObjectName(QStringLiteral("Option_shangpin"));

    m_categories = new QListWidget(this);
    m_categories->setObjectName(QStringLiteral("List_fenlei"));
    for (const StockCount::Category& c : categories) {
        // A second-level entry ("01、螺丝螺母") under its full code: "0501 螺丝螺母".
        const QString name = c.entry.contains(QChar(u'、')) ? c.entry.section(QChar(u'、'), 1) : c.entry;
        // A two-character code is a top-level category and shows its entry unchanged; any other
        // code length is indented six spaces and shown as code then name.
        auto* item = new QListWidgetItem(c.code.size() == 2 ? c.entry : QStringLiteral("      %1 %2").arg(c.code, name),
                                         m_categories);
        // scope() collects this code, not the displayed text.
        item->setData(Qt::UserRole, c.code);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_products = FormHelpers::box(QStringLiteral("Text_shangpin"), this, tr("商品编号或条码，用空格分开"));
    m_products->setPlaceholderText(tr("商品编号或条码，用空格分开"));
    m_blind = new QCheckBox(tr("盲盘（盘点人看不到账面数量）"), this);
    m_blind->setObjectName(QStringLiteral("Check_mangpan"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = FormHelpers::button(QStringLiteral("Command_queding"), tr("确定"), this);
    QPushButton* cancel = FormHelpers::button(QStringLiteral("Command_quxiao"), tr("取消"), this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_whole);
    kinds->addWidget(m_byCategory);
    kinds->addWidget(m_byProduct);
    kinds->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(kinds);
    layout->addWidget(m_categories, 1);
    layout->addWidget(m_products);
    layout->addWidget(m_blind);
    layout->addWidget(buttons);
    // toggled fires on the button that loses the check as well as on the one that gains it, so a
    // switch runs showScopeBoxes twice; it only reads the current state, so that does no harm.
    for (QRadioButton* r : {m_whole, m_byCategory, m_byProduct})
        connect(r, &QRadioButton::toggled, this, &NewCountDialog::showScopeBoxes);
    // Run once by hand so that the initial whole-shop choice starts with both boxes disabled.
    showScopeBoxes();
    installEnterKeys(this);
    resize(420, 380);
}

void NewCountDialog::showScopeBoxes()
{
    m_categories->setEnabled(m_byCategory->isChecked());
    m_products->setEnabled(m_byProduct->isChecked());
}

CountScope NewCountDialog::scope() const
{
    CountScope s;
    if (m_byCategory->isChecked()) {
        s.kind = CountScope::Kind::Categories;
        // Codes come out in list order; with nothing ticked the scope is still Categories, with an
        // empty list.
        for (int i = 0; i < m_categories->count(); ++i)
            if (m_categories->item(i)->checkState() == Qt::Checked)
                s.categories << m_categories->item(i)->data(Qt::UserRole).toString();
    } else if (m_byProduct->isChecked()) {
        s.kind = CountScope::Kind::Products;
        // Splits on any run of whitespace, ASCII commas or full-width commas and drops empty
        // pieces, so "A01, 6901 ，B2" gives three entries; duplicates are kept and blank text gives
        // an empty list.
        s.products = m_products->text().split(QRegularExpression(QStringLiteral("[\\s,，]+")), Qt::SkipEmptyParts);
    }
    return s;
}

bool NewCountDialog::blind() const
{
    return m_blind->isChecked();
}
