#pragma once

#include "reports/ui/QueryFrame.h"

class QLabel;

// "各收银机离线单": each till's offline sales not yet on the server, as the tills last
// reported them; the administrator's view.
class TillStatusWindow : public QueryFrame
{
    Q_OBJECT
public:
    explicit TillStatusWindow(AppContext ctx, QWidget* parent = nullptr);

    // Null (after the refusal) for a session that is not an administrator's.
    static TillStatusWindow* showOver(AppContext ctx, QWidget* desk);

public Q_SLOTS:
    void load();

private:
    QLabel* m_total = nullptr;
};
