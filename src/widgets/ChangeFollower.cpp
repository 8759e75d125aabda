/*
 * Filters the shop's change notices down to the kinds one widget follows, merges them into
 * m_unseen, and hands the merged change to the reader from catchUp(). catchUp() runs on every
 * notice and on every Show event of the widget, and releases nothing while the widget is hidden or
 * the busy test holds.
 */
#include "widgets/ChangeFollower.h"

#include <QEvent>
#include <QWidget>
#include <utility>

ChangeFollower::ChangeFollower(QWidget* shown, const ChangeNotifier& notices, ShopChange::Kinds wanted,
                               Reader read)
    : QObject(shown), m_shown(shown), m_wanted(wanted), m_read(std::move(read))
{
    connect(&notices, &ChangeNotifier::changed, this, &ChangeFollower::heard);
    shown->installEventFilter(this);
}

void ChangeFollower::heard(const ShopChange& change)
{
    if (!change.touches(m_wanted))
        return;
    ShopChange wanted = change;
    wanted.kinds &= m_wanted;
    // Product codes are kept only while product or stock kinds remain after the filter.
    if (!wanted.touches(ShopChange::Kinds(ShopChange::Products) | ShopChange::Stock))
        wanted.productCodes.clear();
    m_unseen.merge(wanted);
    catchUp();
}

void ChangeFollower::catchUp()
{
    if (!pending() || !m_shown->isVisible() || (m_busy && m_busy()))
        return;
    // m_unseen is emptied before the reader runs, so a change told during the reading is gathered
    // for the next hand-over.
    const ShopChange unseen = std::exchange(m_unseen, ShopChange());
    m_read(unseen);
}

bool ChangeFollower::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_shown && event->type() == QEvent::Show)
        catchUp();
    return QObject::eventFilter(watched, event);
}
