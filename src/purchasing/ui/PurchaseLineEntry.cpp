/*
 * Builds the line-entry fields of the purchasing window and adds a unit list, a picture and
 * category boxes to the product picker. A product reaches the line in four ways: a pick in the
 * picker, a scanned or typed code, a typed name that matches one product, or the new-product
 * dialog. Each way fills code, category, unit, stock and cost through showFacts() and reports
 * through signals such as productNamed, scanned, unknownCode and failed. The m_newName flag turns
 * the name search off while a new product's name is in the box. The owner must call
 * placeSuppliers() to put its supplier box in column 6 and finish the Enter chain.
 */
#include "purchasing/ui/PurchaseLineEntry.h"

#include "common/KeyFilter.h"
#include "common/Prompter.h"
#include "widgets/FormHelpers.h"
#include "widgets/NumberBoxes.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "datastore/ShopChange.h"
#include "inventory/ui/PicturePreview.h"
#include "masterdata/ProductImages.h"
#include "masterdata/ui/ProductPicker.h"
#include "masterdata/ui/ScanWatcher.h"
#include "purchasing/PurchaseProducts.h"
#include "purchasing/ui/EnterMovesOn.h"
#include "purchasing/ui/NewProductDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using FormHelpers::box;
using FormHelpers::button;
using FormHelpers::caption;

namespace {

// The supplier column has no field in the table below; placeSuppliers() fills it.
constexpr int kSupplierColumn = 6;

} // namespace

PurchaseLineEntry::PurchaseLineEntry(AppContext ctx, ProductPicker* picker, QWidget* parent)
    : QWidget(parent), m_ctx(ctx), m_picker(picker)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The chooser gets the unit list, the picture and the category beside its lists.
    m_units = new QListWidget(m_picker);
    m_units->setObjectName(QStringLiteral("DataList5"));
    m_picture = new PicturePreview(QStringLiteral("Image5"), QSize(150, 120), m_picker);
    // These widgets are parented to the picker and placed in its grid at columns 4 and 5, beside
    // its own lists.
    m_picker->grid()->addWidget(caption(tr("单位"), m_picker), 0, 4);
    m_picker->grid()->addWidget(m_units, 1, 4);
    m_picker->grid()->addWidget(m_picture, 1, 5);
    m_picker->grid()->setColumnStretch(4, 1);
    m_level2Code = box("Text3", m_picker);
    m_level2Code->setMaximumWidth(50);
    m_level2Code->setReadOnly(true);
    // The category takes at most four characters, and the filter installed below lets only digits
    // in.
    m_category = box("Text10", m_picker, tr("新商品入库时请输入四位商品归类代号"));
    m_category->setMaxLength(4);
    m_category->setMaximumWidth(80);
    m_picker->bottomRow()->addWidget(m_level2Code);
    m_picker->bottomRow()->addSpacing(16);
    m_picker->bottomRow()->addWidget(caption(tr("商品归类"), m_picker, tr("新商品入库时请输入四位商品归类代号")));
    m_picker->bottomRow()->addWidget(m_category);
    m_picker->bottomRow()->addStretch();

    // The line.
    auto* entry = m_fields = new QGridLayout;
    // The code box takes a scanner's code (or one typed) and fills the line from it; the
    // code a line gets is still the one the stock-in assigns.
    m_code = box("Text1", this, tr("扫描条码或输入商品编号后按回车"));
    m_name = box("Text8", this);
    m_unit = box("Text7", this, tr("只要输过一次以后电脑会自动记下"));
    m_unitChoice = new QComboBox(this);
    m_unitChoice->setObjectName(QStringLiteral("DataCombo7"));
    m_unitChoice->setToolTip(tr("这个商品有包装单位：选择按哪个单位进货"));
    m_unitChoice->hide();
    m_quantity = box("Text4", this);
    m_price = box("Text5", this);
    m_amount = box("Text6", this);
    m_amount->setReadOnly(true);
    m_date = new QComboBox(this);
    m_date->setObjectName(QStringLiteral("DataCombo1"));
    m_date->setEditable(true);
    m_date->setInsertPolicy(QComboBox::NoInsert);
    m_nameCaption = caption(tr("商品名称及规格"), this);
    m_supplierCaption = caption(tr("供货单位"), this);
    m_dateCaption = caption(tr("时 间"), this);
    // Each entry becomes one grid column, with the caption in row 0 and the field in row 1; the
    // supplier entry has no field yet.
    const struct
    {
        QWidget* caption;
        QWidget* field;
        int stretch;
    } fields[] = {
        {caption(tr("商品编号"), this), m_code, 2}, {m_nameCaption, m_name, 5},
        {caption(tr("单位"), this), m_unit, 1},     {caption(tr("数量"), this), m_quantity, 1},
        {caption(tr("进货单价"), this), m_price, 1}, {caption(tr("金额"), this), m_amount, 1},
        {m_supplierCaption, nullptr, 3},           {m_dateCaption, m_date, 2},
    };
    int col = 0;
    for (const auto& f : fields) {
        entry->addWidget(f.caption, 0, col);
        if (f.field)
            entry->addWidget(f.field, 1, col);
        // The unit combo shares the unit box's cell, and showUnitChoice() keeps exactly one of the
        // two visible.
        if (f.field == m_unit)
            entry->addWidget(m_unitChoice, 1, col);
        entry->setColumnStretch(col, f.stretch);
        ++col;
    }
    outer->addLayout(entry);

    m_actionRow = new QHBoxLayout;
    m_stock = new QLabel(this);
    m_stock->setObjectName(QStringLiteral("Label17"));
    m_stock->setMinimumWidth(80);
    m_cost = new QLabel(this);
    m_cost->setObjectName(QStringLiteral("Label20"));
    m_cost->setMinimumWidth(80);
    for (QLabel* l : {m_stock, m_cost})
        l->setFrameShape(QFrame::StyledPanel);
    m_newProduct = button("Command5", tr("新商品录入"), this, tr("新增商品请按此键"));
    m_actionRow->addWidget(caption(tr("库存数量"), this));
    m_actionRow->addWidget(m_stock);
    m_actionRow->addWidget(caption(tr("库存均价"), this));
    m_actionRow->addWidget(m_cost);
    m_actionRow->addStretch();
    m_actionRow->addWidget(m_newProduct);
    m_actionRow->addSpacing(24);
    outer->addLayout(m_actionRow);

    // Key rules: numbers only in quantity and price, digits in the category code; Enter
    // moves on from the name to the button of the mode.
    m_quantity->installEventFilter(new AllowedCharsFilter(QStringLiteral("0123456789."), true, m_ctx.prompter, this));
    // Qt calls the last-installed filter first, so this filter sees Enter before the character
    // filter can drop it.
    m_quantity->installEventFilter(new EnterMovesOn(m_price, this));
    m_price->installEventFilter(new AllowedCharsFilter(QStringLiteral("0123456789."), true, m_ctx.prompter, this));
    m_category->installEventFilter(new AllowedCharsFilter(QStringLiteral("0123456789"), true, m_ctx.prompter, this));
    // The target is chosen at key time, because the combo stands in for the unit box only for
    // packaged products.
    m_name->installEventFilter(new EnterMovesOn(
        [this]() -> QWidget* { return m_unitChoice->isHidden() ? static_cast<QWidget*>(m_unit) : m_unitChoice; },
        this));
    m_unit->installEventFilter(new EnterMovesOn(m_quantity, this));
    m_unitChoice->installEventFilter(new EnterMovesOn(m_quantity, this));
    connect(m_unitChoice, &QComboBox::currentIndexChanged, this, &PurchaseLineEntry::unitChosen);
    // Enter in the date goes to the owner's m_afterDate target. With none set, the key is
    // swallowed and focus stays put.
    m_date->installEventFilter(
        new EnterMovesOn([this]() -> QWidget* { return m_afterDate ? m_afterDate() : nullptr; }, this));

    connect(m_picker, &ProductPicker::productChosen, this, &PurchaseLineEntry::chooseProduct);
    // A first-level pick sets the category text and empties the level-2 box.
    connect(m_picker, &ProductPicker::level1Chosen, this, [this](const QString& shouhao) {
        m_category->setText(shouhao);
        m_level2Code->clear();
    });
    // From a four-character code, characters 3–4 go to Text3 and all four to the category, so
    // "0312" shows "12".
    connect(m_picker, &ProductPicker::level2Chosen, this, [this](const QString& code4) {
        m_level2Code->setText(code4.mid(2, 2));
        m_category->setText(code4);
    });
    connect(m_picker, &ProductPicker::failed, this, &PurchaseLineEntry::failed);
    // A click and an activation both narrow the picker to the products sold in that unit.
    connect(m_units, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { chooseUnit(i->text()); });
    connect(m_units, &QListWidget::itemActivated, this, [this](QListWidgetItem* i) { chooseUnit(i->text()); });
    connect(m_name, &QLineEdit::textEdited, this, &PurchaseLineEntry::nameTyped);
    // Pasted numbers are judged by the desk's rule before the amount is worked out.
    NumberBoxes::guard(m_quantity, m_ctx.prompter, Messages::NumberKind::Quantity);
    NumberBoxes::guard(m_price, m_ctx.prompter);
    // The amount is recomputed on every change of quantity or price, including changes made in
    // code by a scan or a unit choice.
    connect(m_quantity, &QLineEdit::textChanged, this, &PurchaseLineEntry::recomputeAmount);
    connect(m_price, &QLineEdit::textChanged, this, &PurchaseLineEntry::recomputeAmount);
    connect(m_newProduct, &QPushButton::clicked, this, &PurchaseLineEntry::newProduct);
    // A scan calls takeCode() with byScanner true, which also fills in quantity 1 and the
    // looked-up price.
    auto* scanner = new ScanWatcher(m_code);
    connect(scanner, &ScanWatcher::scanned, this, [this](const QString& code) { takeCode(code, true); });
    // A code typed by a person chooses its product, as a click in the list does.
    connect(m_code, &QLineEdit::returnPressed, this, [this] {
        // Enter in an empty or all-blank code box does nothing.
        if (!m_code->text().trimmed().isEmpty())
            takeCode(m_code->text(), false);
    });

    // At construction the picker reloads and the unit list fills; a database error leaves the list
    // empty and is reported.
    m_picker->reload();
    try {
        m_units->addItems(PurchaseProducts(m_ctx.db, m_ctx.session).units());
    } catch (const DbError& e) {
        informDatabaseError(m_ctx.prompter, e.text());
    }
}

// Completes the Enter chain quantity → price → supplier box → date → m_afterDate.
void PurchaseLineEntry::placeSuppliers(QWidget* box, QWidget* strip)
{
    m_fields->addWidget(box, 1, kSupplierColumn);
    // The owner's strip goes right after the new-product button.
    m_actionRow->insertWidget(m_actionRow->indexOf(m_newProduct) + 1, strip);
    m_price->installEventFilter(new EnterMovesOn(box, this));
    box->installEventFilter(new EnterMovesOn(m_date, this));
}

PurchaseLineInput PurchaseLineEntry::lineInput(const QString& supplier) const
{
    // The fields are in PurchaseLineInput order. m_newBarcode is non-empty only after an accepted
    // new-product dialog with a barcode.
    return {m_code->text(),   m_name->text(), m_unit->text(),        m_quantity->text(), m_price->text(),
            m_amount->text(), supplier,       m_date->currentText(), m_category->text(),
            m_newBarcode};
}

void PurchaseLineEntry::clearFacts()
{
    m_stock->clear();
    m_cost->clear();
    // Passing empty facts also empties m_lineUnits and the base price, so unitFactor() falls back
    // to 1 and the plain unit box returns.
    showUnitChoice({});
}

void PurchaseLineEntry::clearLine()
{
    // The date is kept; every other line field is emptied.
    for (QLineEdit* e : {m_code, m_category, m_level2Code, m_name, m_unit, m_quantity, m_price, m_amount})
        e->clear();
    m_newBarcode.clear();
    clearFacts();
    m_picture->clearPicture();
}

void PurchaseLineEntry::showUnitChoice(const PurchaseProductFacts& facts)
{
    // Cached for unitChosen(), unitFactor() and takeCode(), which index it in the combo's order.
    m_lineUnits = facts.units;
    m_basePrice = facts.basePrice;
    const bool packs = !m_lineUnits.isEmpty();
    {
        // Signals are blocked so that refilling the combo does not run unitChosen() and overwrite
        // the price.
        const QSignalBlocker quiet(m_unitChoice);
        m_unitChoice->clear();
        // "箱（200个）": the pack with what it holds.
        for (const LineUnit& u : m_lineUnits)
            m_unitChoice->addItem(u.isBase() ? u.name
                                             : tr("%1（%2%3）").arg(u.name, u.factor.toString(), m_lineUnits.first().name));
        // Chooses the entry matching the facts' unit; the last match wins, and with no match the
        // first entry is chosen.
        int chosen = 0;
        for (int i = 0; i < m_lineUnits.size(); ++i)
            if (m_lineUnits[i].name == facts.unit)
                chosen = i;
        // Index -1 leaves the combo empty when the product has no packs.
        m_unitChoice->setCurrentIndex(packs ? chosen : -1);
    }
    // If the unit field had focus, focus moves to whichever of the two stays visible, so hiding
    // one does not lose the cursor.
    const bool focused = m_unit->hasFocus() || m_unitChoice->hasFocus();
    m_unitChoice->setVisible(packs);
    m_unit->setVisible(!packs);
    if (focused)
        (packs ? static_cast<QWidget*>(m_unitChoice) : m_unit)->setFocus();
}

void PurchaseLineEntry::unitChosen(int index)
{
    // Ignores -1, which the combo reports when cleared, and any index beyond the cached units.
    if (index < 0 || index >= m_lineUnits.size())
        return;
    const LineUnit& unit = m_lineUnits[index];
    // Picking the unit already shown leaves the price alone.
    if (m_unit->text() == unit.name)
        return;
    // The price is rewritten from the cached base price for the chosen unit.
    m_unit->setText(unit.name);
    // The price follows the unit: a box costs the piece's price × the pieces in it.
    m_price->setText(PurchaseProducts::priceIn(m_basePrice, unit));
}

Decimal PurchaseLineEntry::unitFactor() const
{
    for (const LineUnit& u : m_lineUnits)
        if (u.name == m_unit->text().trimmed())
            return u.factor;
    // A unit text that matches no cached unit, including one typed by hand, counts as factor 1.
    return Decimal::fromInt(1);
}

void PurchaseLineEntry::startMode()
{
    // Clearing the flag turns the name search back on; the line is then emptied and the owner is
    // told to clear the supplier.
    m_newName = false;
    clearLine();
    Q_EMIT supplierCleared();
}

void PurchaseLineEntry::focusName()
{
    m_name->setFocus();
}

void PurchaseLineEntry::applyState(const PurchaseDocState& state)
{
    // The category is editable, and the new-product button usable, only where the state allows.
    m_category->setReadOnly(!state.allows(PurchaseDocState::ChooseCategory));
    m_newProduct->setEnabled(state.allows(PurchaseDocState::NewProduct));
}

void PurchaseLineEntry::highlightConditions(bool date, bool name, bool supplier)
{
    const struct
    {
        QLabel* label;
        bool on;
    } conditions[] = {{m_dateCaption, date}, {m_nameCaption, name}, {m_supplierCaption, supplier}};
    for (const auto& c : conditions) {
        // An empty style sheet returns the caption to its normal look.
        c.label->setStyleSheet(c.on ? QStringLiteral("color: red") : QString());
        c.label->setToolTip(tr("被选为查询条件时会变成红色"));
    }
}

QString PurchaseLineEntry::date() const
{
    return m_date->currentText();
}

QString PurchaseLineEntry::productName() const
{
    return m_name->text();
}

void PurchaseLineEntry::addDates(const QStringList& dates)
{
    m_date->addItems(dates);
}

void PurchaseLineEntry::setDate(const QString& date)
{
    // Writes the editable text only; the dropdown's entries stay unchanged.
    m_date->setEditText(date);
}

void PurchaseLineEntry::chooseUnit(const QString& unit)
{
    // The picker is handed the unit-based filter that PurchaseProducts builds.
    m_picker->showProducts(PurchaseProducts::productsWithUnit(unit));
}

void PurchaseLineEntry::chooseProduct(const QString& name)
{
    // Picking an existing product ends any new-product entry and drops its barcode.
    m_newName = false;
    m_newBarcode.clear();
    // The date and the level-2 box are kept; the other fields are reset before the facts refill
    // them.
    for (QLineEdit* e : {m_code, m_category, m_unit, m_quantity, m_price, m_amount})
        e->clear();
    clearFacts();
    m_name->setText(name);
    try {
        // For an unknown name the facts stay empty, but productNamed still fires, with false.
        if (const auto facts = PurchaseProducts(m_ctx.db, m_ctx.session).byName(name))
            showFacts(*facts);
        Q_EMIT productNamed(name, false);
    } catch (const DbError& e) {
        // After a database error productNamed is skipped, but the picture and focus steps below
        // still run.
        Q_EMIT failed(e.text());
    }
    showPicture(name);
    // Focus goes to the quantity, the next thing to type.
    m_quantity->setFocus();
}

void PurchaseLineEntry::takeCode(const QString& code, bool byScanner)
{
    std::optional<PurchaseProductFacts> facts;
    try {
        facts = PurchaseProducts(m_ctx.db, m_ctx.session).byScan(code);
    } catch (const DbError& e) {
        Q_EMIT failed(e.text());
        return;
    }
    // An unknown code is reported trimmed, and the line is left as it was.
    if (!facts) {
        Q_EMIT unknownCode(code.trimmed());
        return;
    }
    // chooseProduct() refills m_lineUnits, so the loop below indexes the new product's units. Its
    // setCurrentIndex() is not signal-blocked, so for a pack, unitChosen() rewrites the unit and
    // the price.
    chooseProduct(facts->name);
    // A pack's barcode puts the line in that pack.
    for (int i = 0; i < m_lineUnits.size(); ++i)
        if (m_lineUnits[i].name == facts->unit)
            m_unitChoice->setCurrentIndex(i);
    // A typed code stops here and leaves quantity and price for the user to type.
    if (!byScanner)
        return;
    // A scan counts as one item at the looked-up price, which overrides any price the unit choice
    // set.
    m_quantity->setText(QStringLiteral("1"));
    m_price->setText(facts->price);
    Q_EMIT scanned(facts->name);
}

void PurchaseLineEntry::nameTyped(const QString& text)
{
    // While a new product's name is in the box, nothing is searched or filled.
    if (m_newName)
        return;
    m_picker->showNameSearch(text);
    try {
        // A unique match replaces the typed text with the full name. setText() does not emit
        // textEdited, so this does not re-enter. Without a match, the product fields are cleared
        // but the typed text stays.
        const auto facts = PurchaseProducts(m_ctx.db, m_ctx.session).uniqueMatch(text);
        if (facts) {
            m_name->setText(facts->name);
            showFacts(*facts);
            showPicture(facts->name);
        } else {
            m_unit->clear();
            m_code->clear();
            clearFacts();
            m_picture->clearPicture();
        }
        // The second argument, true, marks the name as typed rather than picked.
        Q_EMIT productNamed(facts ? facts->name : text, true);
    } catch (const DbError&) {
        // The search is a convenience while typing; the add-line checks come later.
    }
}

void PurchaseLineEntry::showFacts(const PurchaseProductFacts& facts)
{
    m_code->setText(facts.code);
    m_category->setText(facts.category);
    m_unit->setText(facts.unit);
    m_stock->setText(facts.stock);
    m_cost->setText(facts.cost);
    showUnitChoice(facts);
}

void PurchaseLineEntry::recomputeAmount()
{
    // The amount box is read-only, so only this computation ever sets it.
    m_amount->setText(purchaseLineAmountText(m_quantity->text(), m_price->text()));
}

void PurchaseLineEntry::showPicture(const QString& name)
{
    m_picture->showFile(ProductImages::existingPathFor(m_ctx.folder.imageDir(), name));
}

void PurchaseLineEntry::newProduct()
{
    newProductWithBarcode(QString());
}

void PurchaseLineEntry::newProductWithBarcode(const QString& barcode)
{
    // Set before the dialog and left set after acceptance, so later edits to the name do not
    // search for an existing product. Cancelling, startMode() and chooseProduct() clear it.
    m_newName = true;
    // The owner is asked for every supplier before the dialog. After acceptance, supplierToKeep
    // and supplierKept bracket the refill of the line.
    Q_EMIT allSuppliersWanted();
    NewProductDialog dialog(this);
    dialog.setBarcode(barcode);
    if (dialog.exec() != QDialog::Accepted) {
        m_newName = false;
        return;
    }
    // The trimmed barcode is kept for lineInput() until the next product choice or line clear.
    m_newBarcode = dialog.barcode();
    Q_EMIT supplierToKeep();
    m_name->setText(dialog.productName());
    m_code->clear();
    clearFacts();
    m_picture->clearPicture();
    // The window is brought back to the front and focus goes to the unit, the next field for a new
    // product.
    window()->activateWindow();
    m_unit->setFocus();
    Q_EMIT supplierKept();
}

void PurchaseLineEntry::mergeUnits(const QStringList& units)
{
    for (const QString& unit : units) {
        // Each unit goes in at its sorted place unless already present, which relies on the list
        // being in ascending QString order. Merging "can" into box, pack gives box, can, pack, and
        // "box" again is skipped.
        int row = 0;
        while (row < m_units->count() && m_units->item(row)->text() < unit)
            ++row;
        if (row == m_units->count() || m_units->item(row)->text() != unit)
            m_units->insertItem(row, unit);
    }
}

void PurchaseLineEntry::readUnits(const ShopChange& change, bool ownCommit)
{
    try {
        PurchaseProducts products(m_ctx.db, m_ctx.session);
        // A delivery adds units and never takes one away.
        if (ownCommit && !change.productCodes.isEmpty()) {
            // After this window's own commit that names products, only those products' units are
            // merged in.
            mergeUnits(products.unitsOf(change.productCodes));
            return;
        }
        // Otherwise the whole list is reloaded, and the unit that was selected is selected again
        // if it is still there.
        const QString chosenUnit = m_units->currentItem() ? m_units->currentItem()->text() : QString();
        m_units->clear();
        m_units->addItems(products.units());
        if (const QList<QListWidgetItem*> found = m_units->findItems(chosenUnit, Qt::MatchExactly);
            !chosenUnit.isEmpty() && !found.isEmpty())
            m_units->setCurrentItem(found.first());
    } catch (const DbError& e) {
        // Both branches report a database error through failed.
        Q_EMIT failed(e.text());
    }
}
