#pragma once

#include <QString>

class Database;

// Stock-in and return documents share one number series: the largest jinhuo.b plus one,
// six digits ("000001" on an empty table).
namespace PurchaseNumbers {

QString next(const Database& db);

} // namespace PurchaseNumbers
