/*
 * Exercises TMemoryTable and TQueryTable as Qt item models, with QAbstractItemModelTester attached
 * in fatal mode so that any break of the model contract fails the test at once. MakeTable builds a
 * four-column table (integer, text, money, date) whose captions and money format drive the display
 * checks. Names reads the name column across the visible rows. The memory-table tests walk through
 * loading, sorting, filtering, cursor moves and deletion. The query-table tests open a small
 * SQLite file from the fixture and use ResetWatch to check that the rows are already in place
 * whenever modelReset is heard.
 */
#include "domain/memory_table.h"
#include "domain/query_table.h"
#include "store/database.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The money column's format string shows nonzero amounts as grouped two-decimal text and zero as a
// single space, as the first test checks with 1234.5 and 0.0.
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

// Loops to RecordCount, so while a filter is on it lists only the rows that pass it.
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
    // Money is held as scaled units: 12.5 reads back as 125000 through RawValueRole, so one unit
    // is a ten-thousandth.
    EXPECT_EQ(t->data(t->index(0, 2), TMemoryTable::RawValueRole).toLongLong(), 125000);
    EXPECT_EQ(t->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Category"));
    EXPECT_EQ(t->headerData(3, Qt::Horizontal, TMemoryTable::FieldNameRole).toString(), QStringLiteral("day"));

    // Text sorts case-sensitively: capitals first.
    t->SortBy(QStringLiteral("name"), false);
    EXPECT_EQ(Names(*t), QStringList({QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b")}));
    // Descending by amount: a at 1234.5, b at 12.5, B at 0.0.
    t->sort(2, Qt::DescendingOrder);
    EXPECT_EQ(Names(*t), QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("B")}));
    // An empty field name drops the sort and restores insertion order: b, a, B.
    t->SortBy(QString(), false);
    EXPECT_EQ(Names(*t), QStringList({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("B")}));

    // The filter lowers the name before comparing, so b and B pass and a is hidden.
    t->SetRowFilter([](const TMemoryTable& table, int row) {
        return table.DataValue(row, QStringLiteral("name")).toString().toLower() == u"b";
    });
    t->SetFiltered(true);
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(t->RowCountAll(), 3);
    // Rows are counted among the visible rows only: id 3 (B) is the second of the two, hence
    // current row 1.
    ASSERT_TRUE(t->Locate(QStringLiteral("id"), 3));
    EXPECT_EQ(t->CurrentRow(), 1);
    EXPECT_FALSE(t->Locate(QStringLiteral("id"), 2)); // filtered out
    EXPECT_EQ(t->CurrentRow(), 1);
    // Deleting B leaves only b visible, and the cursor falls back to row 0.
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
    // After the appends the cursor sits on the last row, so the spy counts only later moves:
    // First, two Next calls and Prior make four. The failing Next emits nothing and leaves the
    // cursor on id 3.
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
    // The 2.25 set here reads back as 22500 units, the same scale as RawValueRole.
    EXPECT_EQ(t->AsUnits(QStringLiteral("amount")), 22500);
}

namespace {

// What a view hears of a model: every reset must end with the rows already in place.
struct ResetWatch {
    // Counts the begin and end of each reset separately so a test can check that none is left
    // open. It records rowCount inside the modelReset handler, which is when a view would re-read
    // the model.
    explicit ResetWatch(TMemoryTable& t) {
        QObject::connect(&t, &QAbstractItemModel::modelAboutToBeReset, [this] { ++begun; });
        QObject::connect(&t, &QAbstractItemModel::modelReset, [this, &t] {
            ++ended;
            rowsAtReset = t.rowCount();
        });
    }
    int begun = 0;
    int ended = 0;
    int rowsAtReset = -1;
};

class QueryTableModel : public ::testing::Test {
protected:
    // Each test gets a fresh file in its own temporary directory, holding the rows with ids 1 and
    // 2.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("q.db"));
        store::Database::CreateEmpty(path);
        db.Open(path, QString());
        db.Execute(QStringLiteral("CREATE TABLE t (id INTEGER, name TEXT, share REAL)"));
        db.Execute(QStringLiteral("INSERT INTO t VALUES (1, 'a', 0.5), (2, 'b', 1.5)"));
    }
    QTemporaryDir dir;
    store::Database db;
};

} // namespace

// Columns taken from the query used to be set up with a reset of their own inside the query's
// reset: the rows then arrived after the last modelReset, unannounced.
TEST_F(QueryTableModel, ColumnsFromTheQueryAndRowsArriveInOneAnnouncedReset) {
    // No field list is given, so the three columns come from the query itself.
    TQueryTable q(QStringLiteral("SELECT id, name, share FROM t ORDER BY id"));
    QAbstractItemModelTester tester(&q, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ResetWatch watch(q);
    q.Open(db);
    EXPECT_EQ(q.columnCount(), 3);
    EXPECT_EQ(q.rowCount(), 2);
    // Equal counts mean no reset was left open, and rowsAtReset of 2 shows the rows were present
    // when the reset ended.
    EXPECT_EQ(watch.begun, watch.ended);
    EXPECT_EQ(watch.rowsAtReset, 2);

    // Adds a third row with a NULL share, which the reopened query must announce within its reset.
    db.Execute(QStringLiteral("INSERT INTO t VALUES (3, 'c', NULL)"));
    q.Open(db);
    EXPECT_EQ(watch.begun, watch.ended);
    EXPECT_EQ(watch.rowsAtReset, 3);
    EXPECT_EQ(q.data(q.index(2, 1)).toString(), QStringLiteral("c"));
    q.Close();
    EXPECT_EQ(q.rowCount(), 0);
}

TEST_F(QueryTableModel, DeclaredColumnsAreAWellBehavedModel) {
    TQueryTable q(QStringLiteral("SELECT id, name FROM t WHERE id >= :first ORDER BY id"),
                  {{QStringLiteral("id"), TFieldKind::Integer, 0, false},
                   {QStringLiteral("name"), TFieldKind::Text, 31, true, QStringLiteral("Name")}});
    QAbstractItemModelTester tester(&q, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ResetWatch watch(q);
    // With :first at 2 only id 2 matches; lowering it to 1 brings both rows, and each count is
    // already there at reset.
    q.SetParam(":first", 2);
    q.Open(db);
    EXPECT_EQ(q.rowCount(), 1);
    EXPECT_EQ(watch.rowsAtReset, 1);
    q.SetParam(":first", 1);
    q.Open(db);
    EXPECT_EQ(q.rowCount(), 2);
    EXPECT_EQ(watch.rowsAtReset, 2);
    // A second argument of true sorts descending, so b comes before a.
    q.SortBy(QStringLiteral("name"), true);
    EXPECT_EQ(q.data(q.index(0, 1)).toString(), QStringLiteral("b"));
    EXPECT_EQ(watch.begun, watch.ended);
}

// A single row added or removed outside an update is announced as such, not as a reset, so that a
// grid keeps its scroll position and selection.
TEST(MemoryTable, SingleRowsAreAnnouncedAsInsertedAndRemoved) {
    auto t = MakeTable();
    QAbstractItemModelTester tester(t.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(t.get(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(t.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(t.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy current(t.get(), &TMemoryTable::currentRowChanged);
    // Outside an update each append emits rowsInserted, makes the new row current and emits
    // currentRowChanged. Argument 1 of rowsInserted is the first new row, which is 1 for the
    // second append.
    t->AppendRow({1, QStringLiteral("a"), 1.0, QDate(2024, 1, 1)});
    t->AppendRow({2, QStringLiteral("b"), 2.0, QDate(2024, 1, 2)});
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 1);
    EXPECT_EQ(t->CurrentRow(), 1);
    EXPECT_EQ(current.count(), 2);
    t->SetCurrentRow(0);
    // Removing row 0 ('a') emits one rowsRemoved at row 0 and no reset.
    t->DeleteCurrentRow();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 0);
    EXPECT_EQ(Names(*t), QStringList({QStringLiteral("b")}));

    // Inside an update the update's one reset covers the rows.
    t->BeginUpdate();
    t->AppendRow({3, QStringLiteral("c"), 3.0, QDate(2024, 1, 3)});
    // Neither step emits a row signal; the single reset from EndUpdate stands for both.
    t->DeleteCurrentRow();
    t->EndUpdate();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(removed.count(), 1);
}
