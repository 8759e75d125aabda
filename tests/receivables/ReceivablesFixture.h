/*
 * Google Test fixture that gives each receivables test a temporary shop signed in as
 * administrator, with a fixed date and print header, plus helpers to add sales and count rows.
 */
#pragma once

#include "TempShop.h"

#include <gtest/gtest.h>

// A shop with money movements: each sale is a xianjin row with its number registered.
class ReceivablesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Stops the test at once if the temporary shop could not be set up, and shows its error.
        ASSERT_TRUE(shop.ok()) << shop.error().toStdString();
        shop.signInAdmin();
        shop.session.TodayText = QStringLiteral("2026-12-13");
        shop.session.PrintUnitName = QStringLiteral("顺发五金交电");
        shop.session.PrintAddress = QStringLiteral("河西路88号");
        shop.session.PrintPhone = QStringLiteral("0371-5551234");
    }

    // A document of the customer: receivable, received, date, payee.
    void sale(const QString& number, const QString& customer, const QString& receivable, const QString& received,
              const QString& date = QStringLiteral("2026-12-01"), const QString& payee = QStringLiteral("admin"),
              const QString& summary = QStringLiteral("发货")) const
    {
        // qiankuan is stored as receivable minus received, so 80 and 50 give 30. The number is
        // also written to bianhao.
        shop.db.exec("INSERT INTO xianjin(bianhao, kehu, zhaiyao, yingshou, yishou, qiankuan, shoukuanren, shijian, y1) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)",
                     {number, customer, summary, receivable, received,
                      QString::number(receivable.toDouble() - received.toDouble()), payee, date})
            .finish();
        shop.db.exec("INSERT INTO bianhao(bianhao) VALUES (?)", {number}).finish();
    }

    // Runs a single-value query and reads the result as an integer.
    qint64 count(const char* sql) const { return shop.db.scalar(QString::fromUtf8(sql)).toLongLong(); }

    TempShop shop;
};
