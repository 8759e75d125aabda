#pragma once

#include "common/ListPrint.h"
#include "inventory/StockAdjustment.h"

#include <QCoreApplication>

struct Session;

// The printed "库存调整单": the shop's heading as on the other printed lists, the number,
// date and operator, one row per line, the total value and a line to sign.
class AdjustmentPrint
{
    Q_DECLARE_TR_FUNCTIONS(AdjustmentPrint)

public:
    static ListSheet sheet(const StockAdjustment::Document& doc, const Session& session);
    static QString title() { return tr("库存调整单"); }
};
