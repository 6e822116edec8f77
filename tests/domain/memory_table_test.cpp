#include "domain/memory_table.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TMemoryTable> MakeTable() {
    auto t = std::make_unique<TMemoryTable>(QList<TFieldDef>{
        {QStringLiteral("id"), TFieldKind::Integer, 0, false},
        {QStringLiteral("name"), TFieldKind::Text, 31, true, QStringLiteral("Category")},
        {QStringLiteral("amount"), TFieldKind::Money, 0, true, QStringLiteral("Out"), 10,
         QStringLiteral(",0.00;-,0.00; ")},
        {QStringLiteral("day"), TFieldKind::Date},
    });
    return t;
}

QStringList Names(const TMemoryTable& t) {
    QStringList names;
    for (int row = 0; row < t.RecordCount(); ++row)
        names << t.Value(row, QStringLiteral("name")).toString();
    return names;
}

} // namespace

TEST(MemoryTable, IsAWellBehavedModelThroughLoadSortFilterAndDelete) {
    auto t = MakeTable();
    QAbstractItemModelTester tester(t.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    t->BeginUpdate();
    t->AppendRow({1, QStringLiteral("b"), 12.5, QDate(2024, 2, 1)});
    t->AppendRow({2, QStringLiteral("a"), 1234.5, QDate(2024, 2, 3)});
    t->AppendRow({3, QStringLiteral("B"), 0.0, QDate(2024, 2, 2)});
    t->EndUpdate();
    ASSERT_EQ(t->rowCount(), 3);
    EXPECT_EQ(t->columnCount(), 4);
    EXPECT_EQ(t->data(t->index(1, 2)).toString(), QStringLiteral("1,234.50"));
    EXPECT_EQ(t->data(t->index(2, 2)).toString(), QStringLiteral(" "));
    EXPECT_DOUBLE_EQ(t->data(t->index(0, 2), Qt::EditRole).toDouble(), 12.5);
    EXPECT_EQ(t->data(t->index(0, 2), TMemoryTable::RawValueRole).toLongLong(), 125000);
    EXPECT_EQ(t->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Category"));
    EXPECT_EQ(t->headerData(3, Qt::Horizontal, TMemoryTable::FieldNameRole).toString(), QStringLiteral("day"));

    // Text sorts case-sensitively: capitals first.
    t->SortBy(QStringLiteral("name"), false);
    EXPECT_EQ(Names(*t), QStringList({QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b")}));
    t->sort(2, Qt::DescendingOrder);
    EXPECT_EQ(Names(*t), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("B")}));
    t->SortBy(QString(), false);
    EXPECT_EQ(Names(*t), QStringList({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("B")}));

    t->SetRowFilter([](const TMemoryTable& table, int row) {
        return table.DataValue(row, QStringLiteral("name")).toString().toLower() == u"b";
    });
    t->SetFiltered(true);
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(t->RowCountAll(), 3);
    ASSERT_TRUE(t->Locate(QStringLiteral("id"), 3));
    EXPECT_EQ(t->CurrentRow(), 1);
    EXPECT_FALSE(t->Locate(QStringLiteral("id"), 2)); // filtered out
    EXPECT_EQ(t->CurrentRow(), 1);
    t->DeleteCurrentRow();
    EXPECT_EQ(Names(*t), QStringList({QStringLiteral("b")}));
    EXPECT_EQ(t->CurrentRow(), 0);
    t->SetFiltered(false);
    EXPECT_EQ(Names(*t), QStringList({QStringLiteral("b"), QStringLiteral("a")}));
    t->Clear();
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_EQ(t->CurrentRow(), -1);
}

TEST(MemoryTable, CurrentRowMovesAndIsAnnounced) {
    auto t = MakeTable();
    for (int i = 1; i <= 3; ++i)
        t->AppendRow({i, QString::number(i), 1.0, QDate(2024, 1, i)});
    QSignalSpy spy(t.get(), &TMemoryTable::currentRowChanged);
    t->First();
    EXPECT_EQ(t->AsInteger(QStringLiteral("id")), 1);
    EXPECT_TRUE(t->Next());
    EXPECT_TRUE(t->Next());
    EXPECT_FALSE(t->Next());
    EXPECT_EQ(t->AsDate(QStringLiteral("day")), QDate(2024, 1, 3));
    EXPECT_TRUE(t->Prior());
    EXPECT_EQ(spy.count(), 4);
    EXPECT_DOUBLE_EQ(t->AsMoney(QStringLiteral("amount")), 1.0);
    t->SetFieldValue(QStringLiteral("amount"), 2.25);
    EXPECT_EQ(t->AsUnits(QStringLiteral("amount")), 22500);
}
