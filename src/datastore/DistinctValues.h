#pragma once

#include <QString>

// The SQL that lists the distinct non-empty values of an indexed text column in order by
// stepping from one value to the next through the index: one index lookup per value, so a
// list of a dozen units costs a dozen lookups, never a read of every product. Both names are
// the program's own, never typed by a user.
QString distinctValuesSql(const char* table, const char* column);
