/*
 * Wraps a ProductPicker set up with back-office names. Its bottom row gains a name search box and
 * a refresh caption, and its grid gains a picture preview. The picker's choice and error signals
 * are relayed unchanged. Typing in the search box runs the picker's name search, and clicking the
 * refresh caption lists all products again. prefix(), showPicture() and reload() pass straight
 * through to the picker or the preview.
 */
#include "inventory/ui/StockPicking.h"

#include "widgets/ClickLabel.h"
#include "widgets/EnterKeys.h"
#include "inventory/ui/PicturePreview.h"
#include "masterdata/ui/ProductPicker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

StockPicking::StockPicking(const AppContext& ctx, QWidget* parent) : QWidget(parent)
{
    ProductPicker::Names names = ProductPicker::Names::backOffice();
    // Starting from the back-office name set, only the keyword tooltip is replaced before the
    // picker is built.
    names.keywordTip = tr("双击可以增减商品的关键字");
    m_picker = new ProductPicker(ctx.db, names, this);
    // The same tip is set on both the prefix box and its caption, so hovering over either one
    // shows it.
    m_picker->prefixBox()->setToolTip(tr("输入商品编号前一位或二位可快速查找"));
    m_picker->prefixCaption()->setText(tr("商品首号："));
    m_picker->prefixCaption()->setToolTip(tr("输入商品编号前一位或二位可快速查找"));
    auto* search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("Text3"));
    search->setToolTip(tr("输入商品名中任一个或几个字可快速查找"));
    search->setMaximumWidth(200);
    auto* refresh = new ClickLabel(tr("刷新"), this);
    refresh->setObjectName(QStringLiteral("Label23"));
    refresh->setStyleSheet(QStringLiteral("color: #1a4f8b; text-decoration: underline;"));
    m_picker->bottomRow()->addSpacing(16);
    m_picker->bottomRow()->addWidget(new QLabel(tr("查找商品："), this));
    m_picker->bottomRow()->addWidget(search);
    m_picker->bottomRow()->addSpacing(16);
    m_picker->bottomRow()->addWidget(refresh);
    m_picker->bottomRow()->addStretch();
    m_picture = new PicturePreview(QStringLiteral("Image5"), QSize(200, 170), this);
    // The preview is top-aligned in its grid cell, so it keeps its 200 by 170 size instead of
    // stretching to the row's height.
    m_picker->grid()->addWidget(m_picture, 1, 4, Qt::AlignTop);
    // The cap of 260 pixels stops the picker from growing with the window.
    m_picker->setMaximumHeight(260);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picker);

    connect(m_picker, &ProductPicker::level1Chosen, this, &StockPicking::level1Chosen);
    connect(m_picker, &ProductPicker::level2Chosen, this, &StockPicking::level2Chosen);
    connect(m_picker, &ProductPicker::productChosen, this, &StockPicking::productChosen);
    connect(m_picker, &ProductPicker::failed, this, &StockPicking::databaseFailed);
    // The search runs again on every text change, including each keystroke and clearing the box;
    // there is no delay before it starts.
    connect(search, &QLineEdit::textChanged, m_picker, &ProductPicker::showNameSearch);
    connect(refresh, &ClickLabel::clicked, m_picker, &ProductPicker::showAllProducts);
    // Both entry boxes are passed to enterGoesToFound together with the picker's product view.
    enterGoesToFound(search, m_picker->productView());
    enterGoesToFound(m_picker->prefixBox(), m_picker->productView());
}

QString StockPicking::prefix() const
{
    return m_picker->prefix();
}

void StockPicking::showPicture(const QString& path)
{
    m_picture->showFile(path);
}

void StockPicking::reload()
{
    m_picker->reload();
}
