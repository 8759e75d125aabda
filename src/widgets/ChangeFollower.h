#pragma once

#include "datastore/ShopChange.h"

#include <QObject>
#include <functional>

class QWidget;

// Keeps one widget showing the shop as it is now: the changes of the kinds it shows are
// handed to its reader as soon as they are told (after the action that made them) while it
// is visible, or gathered and handed over when it is next shown. While the widget says an
// edit is in progress, they wait for catchUp(). A reader asks the change's originFor(its
// window) whether it was that window's own action.
class ChangeFollower : public QObject
{
    Q_OBJECT
public:
    using Reader = std::function<void(const ShopChange&)>;
    ChangeFollower(QWidget* shown, const ChangeNotifier& notices, ShopChange::Kinds wanted, Reader read);

    // An edit in progress (a typed line, an open cell editor) holds the changes back.
    void setBusy(std::function<bool()> busy) { m_busy = std::move(busy); }
    // Hands over what waits, if the widget is shown and not busy.
    void catchUp();
    bool pending() const { return m_unseen.kinds != ShopChange::Kinds(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void heard(const ShopChange& change);

    QWidget* m_shown;
    ShopChange::Kinds m_wanted;
    Reader m_read;
    std::function<bool()> m_busy;
    ShopChange m_unseen;
};
