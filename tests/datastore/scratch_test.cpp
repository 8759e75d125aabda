#include "TempShop.h"

#include "datastore/ScratchTables.h"

#include <gtest/gtest.h>

// The desk and the purchasing window are open side by side and both keep their document
// in the scratch table: neither may see, commit or clear the other's lines.
TEST(ScratchTables, DeskAndBackOfficeDocumentsStayApart)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    ScratchTables scratch(shop.db);

    ScratchTables::DeskLine sale;
    sale.kehu = "甲";
    sale.pinming = "扳手";
    sale.shuliang = Decimal::fromInt(2);
    sale.jine = Decimal::fromInt(30);
    scratch.addDeskLine(sale);
    ScratchTables::DocumentLine delivery;
    delivery.pinming = "螺丝";
    delivery.bianma = "05010001";
    delivery.shuliang = Decimal::fromInt(100);
    delivery.jine = Decimal::fromInt(8);
    scratch.addDocumentLine(delivery);

    ASSERT_EQ(scratch.deskLines().size(), 1);
    EXPECT_EQ(scratch.deskLines().first().pinming, "扳手");
    ASSERT_EQ(scratch.documentLines().size(), 1);
    EXPECT_EQ(scratch.documentLines().first().pinming, "螺丝");
    EXPECT_EQ(scratch.documentTotal()->toString(), "8");
    EXPECT_EQ(scratch.deskSums()->amount.toString(), "30");
    EXPECT_EQ(scratch.maxDocumentCode("0501").value_or(""), "05010001");
    EXPECT_FALSE(scratch.deleteDeskLine(scratch.documentLines().first().id));

    scratch.copyDeskToSales("000001");
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM songhuodan").toInt(), 1);
    EXPECT_EQ(shop.db.scalar("SELECT pinming FROM songhuodan").toString(), "扳手");

    scratch.clearDesk();
    EXPECT_FALSE(scratch.deskHasLines());
    EXPECT_EQ(scratch.documentLines().size(), 1);
    scratch.addDeskLine(sale);
    scratch.clearDocument();
    EXPECT_TRUE(scratch.documentLines().isEmpty());
    EXPECT_TRUE(scratch.deskHasLines());

    // A row written without an owner belongs to the desk.
    shop.db.exec("INSERT INTO songhuodantmp(pinming) VALUES ('无主')").finish();
    EXPECT_EQ(scratch.deskLines().size(), 2);
    // After a given line: only those added since, in their order; none after the last.
    const QList<ScratchTables::DeskLine> both = scratch.deskLines();
    const QList<ScratchTables::DeskLine> newer = scratch.deskLines(ScratchTables::Owner::Desk, both.first().id);
    ASSERT_EQ(newer.size(), 1);
    EXPECT_EQ(newer.first().pinming, "无主");
    EXPECT_TRUE(scratch.deskLines(ScratchTables::Owner::Desk, both.last().id).isEmpty());
    shop.db.exec("INSERT INTO songhuodantmp1(pinming) VALUES ('分析')").finish();
    scratch.clearAnalyses();
    EXPECT_EQ(shop.db.scalar("SELECT COUNT(*) FROM songhuodantmp1").toInt(), 0);
    EXPECT_EQ(scratch.deskLines().size(), 2);
}

// A purchase document cut off by a crash is told apart from one already committed (its
// lines stay for printing) and from lines of a version that did not name their kind.
TEST(ScratchTables, UncommittedBackOfficeDocument)
{
    TempShop shop;
    ASSERT_TRUE(shop.ok());
    ScratchTables scratch(shop.db);
    EXPECT_FALSE(scratch.uncommittedDocumentKind());
    shop.db.exec("INSERT INTO songhuodantmp(pinming, yongtu) VALUES ('旧行', 'jinhuo')").finish();
    EXPECT_FALSE(scratch.uncommittedDocumentKind());

    ScratchTables::DocumentLine line;
    line.pinming = "螺丝";
    line.kind = "tuihuo";
    scratch.addDocumentLine(line);
    EXPECT_EQ(scratch.documentLines().last().kind, "tuihuo");
    EXPECT_EQ(scratch.uncommittedDocumentKind().value_or(""), "tuihuo");
    scratch.markDocumentCommitted("000007");
    EXPECT_FALSE(scratch.uncommittedDocumentKind());
}
