/*
 * Builds a one-row heading with a large bold title and a smaller subtitle on the left, then a date
 * and three navigation captions on the right. The middle caption marks the current screen, and the
 * two outer captions are clickable. Their clicks are passed on as this widget's own signals. The
 * title and subtitle start empty until showTexts fills them, and title() reads back the title last
 * set.
 */
#include "inventory/ui/StockHeading.h"

#include "common/Session.h"
#include "widgets/ClickLabel.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>

StockHeading::StockHeading(const AppContext& ctx, QWidget* parent) : QWidget(parent)
{
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("Label1"));
    QFont tf = m_title->font();
    tf.setPointSize(18);
    tf.setBold(true);
    m_title->setFont(tf);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("Label14"));
    QFont sf = m_subtitle->font();
    sf.setPointSize(12);
    m_subtitle->setFont(sf);
    // The session's date text is used when it is set. An empty one falls back to today's system
    // date in yyyy-MM-dd form, read once here, so the label keeps that day until the heading is
    // rebuilt.
    auto* date = new QLabel(ctx.session.TodayText.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                            : ctx.session.TodayText,
                            this);
    date->setObjectName(QStringLiteral("Label_riqi"));
    auto* toPurchasing = new ClickLabel(tr("进货管理"), this);
    toPurchasing->setObjectName(QStringLiteral("Label_jinhuo"));
    auto* here = new QLabel(tr("库存管理"), this);
    here->setObjectName(QStringLiteral("Label_kucun"));
    auto* toDesk = new ClickLabel(tr("销售管理"), this);
    toDesk->setObjectName(QStringLiteral("Label_xiaoshou"));
    QFont nf = here->font();
    nf.setPointSize(12);
    nf.setBold(true);
    // All three captions get the same bold 12-point font. The casts give the initializer list a
    // single element type, QLabel*, because two of the captions are ClickLabel.
    for (QLabel* l : {static_cast<QLabel*>(toPurchasing), here, static_cast<QLabel*>(toDesk)})
        l->setFont(nf);
    // Only the current screen's caption gets a colour, which sets it apart from the two clickable
    // ones.
    here->setStyleSheet(QStringLiteral("color: #1a4f8b;"));

    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_title);
    top->addSpacing(24);
    top->addWidget(m_subtitle);
    top->addStretch();
    top->addWidget(new QLabel(tr("日期："), this));
    top->addWidget(date);
    top->addSpacing(24);
    top->addWidget(toPurchasing);
    top->addWidget(here);
    top->addWidget(toDesk);

    // These are signal-to-signal connections: the heading only relays the clicks, and its owner
    // decides how to switch screens.
    connect(toPurchasing, &ClickLabel::clicked, this, &StockHeading::purchasingRequested);
    connect(toDesk, &ClickLabel::clicked, this, &StockHeading::deskRequested);
}

void StockHeading::showTexts(const QString& title, const QString& subtitle)
{
    m_title->setText(title);
    m_subtitle->setText(subtitle);
}

QString StockHeading::title() const
{
    return m_title->text();
}
