#pragma once

#include "common/AppContext.h"

#include <QWidget>

class QLabel;

// The inventory window's heading: the mode's title and the line under it, the date, and
// the captions that switch to purchasing or back to the desk.
class StockHeading : public QWidget
{
    Q_OBJECT
public:
    StockHeading(const AppContext& ctx, QWidget* parent);

    void showTexts(const QString& title, const QString& subtitle);
    QString title() const;

Q_SIGNALS:
    void purchasingRequested(); // "进货管理"
    void deskRequested();       // "销售管理"

private:
    QLabel* m_title = nullptr;    // Label1
    QLabel* m_subtitle = nullptr; // Label14
};
