#pragma once

#include <QString>

// Program-wide values of one run. Written once by the screen that owns each value,
// read by many. Names follow the system's own vocabulary.
struct Session
{
    // Login
    QString CurrentUser;
    QString CurrentUserKey;
    // Main window
    QString AdminKey;
    QString TodayText;
    QString PreferredCustomer;
    QString PrintCopies = QStringLiteral("1");
    QString PaperFormat;
    QString DefaultSlipType;
    QString CompanyName;
    QString NoteLine2;
    QString NoteLine3;
    QString PrintUnitName;
    QString PrintAddress;
    QString PrintPhone;
    QString DocNumberPrefix;
    QString QueryType;
    // The committed document the print buttons print
    QString SlipNumber;
    QString SlipCustomer;
    QString SlipIssuer;
    QString QuoteTitle;

    bool isAdministrator() const { return !CurrentUserKey.isEmpty() && CurrentUserKey == AdminKey; }
};

// Default attribution of a sale when no staff member is chosen.
inline QString DefaultStaffName() { return QStringLiteral("本店"); }
