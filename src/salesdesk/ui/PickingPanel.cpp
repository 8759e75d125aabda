/*
 * Builds the desk's product chooser around a ProductPicker and adds stock and wholesale-price
 * boxes, a refresh button and a product picture to the picker's own layout. showChosen records the
 * chosen product's code and name and shows its stock and wholesale price. followStock rereads that
 * stock through the SalesDraft whenever a stock or product change touches it. The wholesale price
 * stays hidden until the "批" label is clicked. The picture is loaded by name from the image
 * folder. Database errors, whether from the picker or from rereading the stock, leave as
 * databaseFailed.
 */
#include "salesdesk/ui/PickingPanel.h"

#include "widgets/ChangeFollower.h"
#include "widgets/ClickLabel.h"
#include "widgets/FormHelpers.h"
#include "datastore/DataFolder.h"
#include "datastore/Database.h"
#include "masterdata/ProductImages.h"
#include "masterdata/ui/ProductPicker.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using FormHelpers::box;
using FormHelpers::caption;

PickingPanel::PickingPanel(AppContext ctx, const SalesDraft& draft, QWidget* parent)
    : QGroupBox(parent), m_ctx(ctx), m_draft(draft)
{
    auto* pickOuter = new QVBoxLayout(this);
    ProductPicker::Names names;
    names.keywordTip = tr("双击可增减商品关键字");
    m_picker = new ProductPicker(m_ctx.db, names, this);
    pickOuter->addWidget(m_picker);
    m_stock = box("Text9", this, tr("显示的是当前所选中商品的库存数量"));
    m_stock->setReadOnly(true);
    // The read-only boxes take no focus, so keyboard moves pass them by.
    m_stock->setFocusPolicy(Qt::NoFocus);
    m_stock->setMaximumWidth(110);
    m_wholesaleSwitch = new ClickLabel(tr("批"), this);
    m_wholesaleSwitch->setObjectName(QStringLiteral("Label_pi"));
    m_wholesaleSwitch->setToolTip(tr("显示批发价开关"));
    m_wholesaleSwitch->setStyleSheet(QStringLiteral("color: #0040c0; text-decoration: underline"));
    m_wholesaleCaption = new ClickLabel(tr("发价："), this);
    m_wholesaleCaption->setObjectName(QStringLiteral("Label_fajia"));
    m_wholesaleCaption->setToolTip(tr("双击可进入批发价、销售价修改"));
    m_wholesale = box("Text22", this);
    m_wholesale->setReadOnly(true);
    m_wholesale->setFocusPolicy(Qt::NoFocus);
    m_wholesale->setMaximumWidth(90);
    // Hidden at start; toggleWholesale shows or hides the caption and the box together.
    m_wholesaleCaption->hide();
    m_wholesale->hide();
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("Picture_refresh"));
    refresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    refresh->setToolTip(tr("刷新显示"));
    refresh->setAutoRaise(true);
    refresh->setFocusPolicy(Qt::NoFocus);
    // The extra widgets go into the picker's own bottom row and grid, so they sit inside its
    // layout.
    QHBoxLayout* pickRow = m_picker->bottomRow();
    pickRow->addSpacing(12);
    pickRow->addWidget(caption(tr("当前库存："), this, tr("显示的是当前所选中商品的库存数量")));
    pickRow->addWidget(m_stock);
    pickRow->addSpacing(12);
    pickRow->addWidget(m_wholesaleSwitch);
    pickRow->addWidget(m_wholesaleCaption);
    pickRow->addWidget(m_wholesale);
    pickRow->addStretch();
    pickRow->addWidget(refresh);
    m_picture = new QLabel(this);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setFixedSize(150, 120);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picker->grid()->addWidget(m_picture, 1, 4);
    // Refresh only reloads the picker's lists.
    connect(refresh, &QToolButton::clicked, m_picker, &ProductPicker::reload);
    connect(m_wholesaleSwitch, &ClickLabel::clicked, this, &PickingPanel::toggleWholesale);
    connect(m_wholesaleCaption, &ClickLabel::doubleClicked, this, &PickingPanel::priceEditRequested);
    connect(m_picker, &ProductPicker::failed, this, &PickingPanel::databaseFailed);
    QListView* products = m_picker->productView();
    auto* card = new QAction(tr("库存明细账"), products);
    card->setObjectName(QStringLiteral("Action_mingxi"));
    card->setShortcut(Qt::Key_F8);
    // F8 acts only while the product list has the focus.
    card->setShortcutContext(Qt::WidgetShortcut);
    products->addAction(card);
    products->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(card, &QAction::triggered, this, [this, products] {
        // Nothing is sent when no row is current. Otherwise the name is taken from column 0 of the
        // current row.
        const QModelIndex current = products->currentIndex();
        if (current.isValid())
            Q_EMIT stockCardRequested(current.siblingAtColumn(0).data().toString());
    });

    // The lists follow on their own (ProductPicker); the stock shown is the desk's.
    new ChangeFollower(this, m_ctx.db.changes(), ShopChange::Kinds(ShopChange::Stock) | ShopChange::Products,
                       [this](const ShopChange& change) { followStock(change); });
}

void PickingPanel::open()
{
    m_picker->level2View()->setEnabled(false);
    m_picker->reload();
}

void PickingPanel::showChosen(const SalesDraft::Chosen& chosen)
{
    // Code and name are kept so that followStock can find the same product again later.
    m_chosenCode = chosen.code;
    m_chosenName = chosen.name;
    m_stock->setText(chosen.stock);
    m_wholesale->setText(chosen.wholesalePrice);
}

void PickingPanel::showPicture(const QString& name)
{
    // An empty path, or a file that fails to load, clears the label, so a previous product's
    // picture never stays behind.
    const QString path = ProductImages::existingPathFor(m_ctx.folder.imageDir(), name);
    QPixmap pixmap;
    if (!path.isEmpty() && pixmap.load(path))
        m_picture->setPixmap(pixmap.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_picture->clear();
}

void PickingPanel::toggleWholesale()
{
    // The caption's hidden state decides which way to flip, and both widgets follow it.
    const bool show = m_wholesaleCaption->isHidden();
    m_wholesaleCaption->setVisible(show);
    m_wholesale->setVisible(show);
}

void PickingPanel::followStock(const ShopChange& change)
{
    // Nothing is reread while no stock is shown, or when the change names only other products. A
    // change covering all products always rereads.
    if (m_stock->text().isEmpty() || (!change.allProducts() && !change.productCodes.contains(m_chosenCode)))
        return;
    try {
        // By its code: a renamed product is still the one shown.
        const auto c = m_chosenCode.isEmpty() ? m_draft.choose(m_chosenName) : m_draft.chooseByCode(m_chosenCode);
        // When no product is found, the previous stock figure stays.
        if (c)
            m_stock->setText(c->stock);
    } catch (const DbError& e) {
        // The error is not thrown out of the change callback; it goes to the desk as
        // databaseFailed.
        Q_EMIT databaseFailed(e.text());
    }
}
