#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLineEdit;

// The return's heading: its title, the customer, number, date, shipper and the staff
// member it counts for.
class ReturnHeading : public QWidget
{
    Q_OBJECT
public:
    explicit ReturnHeading(QWidget* parent);

    QString customer() const;
    QString shipper() const;
    QString staff() const;
    QString number() const;
    QString date() const; // trimmed
    void setNumber(const QString& number);
    void setDate(const QString& date);
    void setShipper(const QString& shipper);
    // The staff member typed stays the one shown.
    void keepStaff();

    void showCustomers(const QStringList& entries);
    void showShippers(const QStringList& entries);
    void showStaff(const QStringList& entries);
    bool typing() const;

private:
    QComboBox* m_customer = nullptr; // DataCombo1
    QLineEdit* m_number = nullptr;   // Text9
    QLineEdit* m_date = nullptr;     // Text10
    QComboBox* m_shipper = nullptr;  // DataCombo4
    QComboBox* m_staff = nullptr;    // DataCombo6
};
