#pragma once

#include "common/AppContext.h"
#include "datastore/ShopChange.h"

#include <QWidget>

class DeskDocumentState;
class QComboBox;
class QLabel;
class QLineEdit;
struct DeskStart;

// The heading of the desk's document: customer, number, date, the shipper and the staff
// member the sale counts for. It follows the customers, staff, numbers and settings it shows.
class DeskHeading : public QWidget
{
    Q_OBJECT
public:
    DeskHeading(AppContext ctx, QWidget* parent);

    // The heading of a new document as the desk opens.
    void open(const DeskStart& start);
    void applyState(const DeskDocumentState& state);

    QComboBox* customerBox() const { return m_customer; }
    QString customer() const;
    void setCustomer(const QString& name);
    QString issuer() const;
    void setIssuer(const QString& name);
    QString staff() const;
    QString number() const;
    void setNumber(const QString& number);
    QString date() const;

    // The customer and shipper the document's first line fixed (empty: none yet).
    void showLocks(const QString& customer, const QString& issuer);
    // After a commit: the preferred customer, the shop as the staff member.
    void startNextDocument();
    // The stored settings as the heading shows them: the number, the preferred customer.
    void showSettings();
    // The number the next document takes (an offline one while the server is away).
    void showNextNumber();
    void reloadCustomers();

Q_SIGNALS:
    void findCustomersRequested();
    void customerNoteRequested(); // only with a customer: without one the operator is told
    void databaseFailed(const QString& error);

private:
    void follow(const ShopChange& change);
    void showPreferredCustomer();

    AppContext m_ctx;
    bool m_documentBegun = false;
    QString m_preferredShown; // the preferred customer last put in the customer box

    QComboBox* m_customer = nullptr;
    QLineEdit* m_number = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLineEdit* m_date = nullptr;
    QComboBox* m_issuer = nullptr;
    QComboBox* m_staff = nullptr;
    QLineEdit* m_lockedCustomer = nullptr;
    QLineEdit* m_lockedIssuer = nullptr;
};
