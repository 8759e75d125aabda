#pragma once

#include "common/AppContext.h"

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QRadioButton;

// "budayin": prints a committed document again by its number, with or without prices,
// under a title chosen here. Closing gives the desk its default title and paper back.
class ReprintDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ReprintDialog(AppContext ctx, QWidget* parent = nullptr);

    // Shows the one reprint screen over the desk, raising it when it is already open.
    static ReprintDialog* showOver(AppContext ctx, QWidget* desk);

    // What the two print buttons put into DefaultSlipType for the selected option;
    // empty when no option is selected (the title stays as it was).
    QString titleForPrint(bool withPrices) const;

public Q_SLOTS:
    void confirm(); // "确定"
    void plain();   // "特打"
    void ticket();  // "打印小票"
    void reject() override; // "关闭", Escape and the window's close button

private:
    void restoreDefaults();
    void print(bool withPrices);

    AppContext m_ctx;
    QLineEdit* m_number = nullptr;
    QButtonGroup* m_options = nullptr;
};
