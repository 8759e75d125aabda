#pragma once

#include "common/AppContext.h"
#include "common/PaymentWays.h"

#include <QDialog>
#include <QPushButton>

#include <functional>

class QLabel;
class QLineEdit;

// How the money being taken is paid: one way (现金 unless chosen) or split over several.
// The keys F5 现金, F6 微信, F7 支付宝, F8 银行卡 and F9 (split) work in the boxes it is given;
// a click offers the same. Change is given in cash only: a split names the parts that
// were not cash, and cash is what is left of the amount.
class PaymentChooser : public QPushButton
{
    Q_OBJECT
public:
    // amount: the amount taken as the screen now shows it, read when a split is made.
    // Without an amount the chooser offers one way only (a refund goes back one way).
    PaymentChooser(AppContext ctx, std::function<Decimal()> amount, QWidget* parent);

    // The keys choose while the focus is in `box`.
    void listenTo(QWidget* box);

    void choose(Payment::Way way);
    // Opens the split; false when it was left without a change.
    bool chooseSplit();
    // Back to cash (a new document).
    void reset();

    bool isSplit() const { return m_split.has_value(); }
    Payment::Way way() const { return m_way; }
    // What pays `amount` as chosen; nullopt when it is cash alone, as before ways were kept.
    std::optional<Payment> payment(const Decimal& amount) const;
    // What a split takes by WeChat, Alipay and card together; 0 when not split.
    Decimal otherWays() const;

    static QString keysText(); // the tooltip naming the keys

Q_SIGNALS:
    void chosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showChoice();

    AppContext m_ctx;
    std::function<Decimal()> m_amount;
    Payment::Way m_way = Payment::Cash;
    std::optional<Payment> m_split; // the parts that are not cash
};

// "分开付款": the amount, the three ways that are not cash, and the cash left.
class SplitPaymentDialog : public QDialog
{
    Q_OBJECT
public:
    SplitPaymentDialog(AppContext ctx, const Decimal& amount, const Payment& start, QWidget* parent);

    Payment payment() const; // cash = the amount less the others
    void accept() override;

private:
    void recount();

    AppContext m_ctx;
    Decimal m_amount;
    QLineEdit* m_parts[Payment::WayCount] = {};
    QLabel* m_cashLeft = nullptr;
};
