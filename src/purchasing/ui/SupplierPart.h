#pragma once

#include "common/AppContext.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QPushButton;

// The suppliers of the purchasing window: the box `DataCombo5`, which the line entry shows
// among its fields, the lists it offers (every supplier, or those of the product chosen),
// and "单位信息" (`Command4`), the strip this widget shows.
class SupplierPart : public QWidget
{
    Q_OBJECT
public:
    explicit SupplierPart(AppContext ctx, QWidget* parent = nullptr);

    QComboBox* box() const { return m_box; }
    QString text() const;
    void setText(const QString& text);

    // Every supplier named on an earlier delivery; read once, then kept current.
    void showAll();
    // The suppliers that delivered this product before (what a name typed so far matches).
    void showSuppliersOf(const QString& productName);
    // A delivery under this number was committed: its suppliers join the list.
    void documentCommitted(const QString& number);
    // Suppliers stored elsewhere: the list shown is read again.
    void readAgain();
    // The box is being typed in or its list is open: a list read now would upset them.
    bool busy() const;

public Q_SLOTS:
    void details(); // Command4
    // showSuppliersOf() for a product named in the line; a failure is told through
    // failed() unless the name is still being typed, when the list is a convenience.
    void offerSuppliersOf(const QString& productName, bool typing);
    void clear() { setText(QString()); }
    // Around a change of the line that must leave the supplier typed as it was.
    void keepText() { m_kept = text(); }
    void restoreText() { setText(m_kept); }

Q_SIGNALS:
    void failed(const QString& databaseMessage);
    // The box lost the keyboard: changes held back meanwhile may show now.
    void idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readAll();
    void show(const QStringList& names);

    AppContext m_ctx;
    QComboBox* m_box = nullptr;
    QPushButton* m_details = nullptr;
    QStringList m_all;        // every supplier, in the order of the index
    bool m_allRead = false;
    bool m_showingAll = true; // else the suppliers of m_product
    QString m_product;
    QString m_kept;
};
