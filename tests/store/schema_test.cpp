/*
 * Tests the schema check that brings a database file up to the application's model.
 * TApplicationSchema describes the required tables, fields and indexes; TSqliteDBSchema reads a
 * file's live structure and, in PerformCheck, compares it with the model and sends CREATE, ALTER,
 * DROP INDEX or rebuild statements. RecordingSchema catches each statement on its way to Execute,
 * so a test can demand exactly the expected list and an empty list on a second check. The
 * SchemaFile fixture gives every test a new empty file: an upgrade test shapes an old file with
 * Run, then calls Check and ExpectUpToDate.
 */
#include "store/database.h"
#include "store/schema.h"
#include "store/sqlite_schema.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace store;

namespace {

// Records every statement the check sends, then runs it.
class RecordingSchema : public TSqliteDBSchema {
public:
    using TSqliteDBSchema::TSqliteDBSchema;
    // The statement is recorded before it runs, so a statement that fails is still in the list.
    int Execute(const QString& sql) override {
        sent << sql;
        return TSqliteDBSchema::Execute(sql);
    }
    QStringList sent;
};

class SchemaFile : public ::testing::Test {
protected:
    // Each test starts from a new, empty, unkeyed file in its own temporary directory.
    void SetUp() override {
        fileName = dir.filePath(QStringLiteral("budget.qfdb"));
        Database::CreateEmpty(fileName);
        db.Open(fileName, QString());
    }
    // Runs statements directly on the connection, without recording, to build the file as an older
    // version would have it.
    void Run(const QStringList& statements) {
        for (const QString& sql : statements)
            db.Execute(sql);
    }
    // A new RecordingSchema for each call, so the list holds only this check's statements.
    QStringList Check() {
        RecordingSchema schema(db);
        schema.PerformCheck(TApplicationSchema());
        return schema.sent;
    }
    // Reads the structure through a schema object that does not record.
    TTableStructures Live() {
        TTableStructures live;
        TSqliteDBSchema(db).GetTableStructures(live);
        return live;
    }
    // Every required table, column (type and size) and index is there.
    void ExpectUpToDate() {
        const TTableStructures live = Live();
        const TApplicationSchema schema;
        for (const auto& required : schema.Tables()) {
            // Find returns null for a missing name; ASSERT then leaves only this helper, and the
            // failure is still reported.
            const TTableStructure* table = live.Find(required->Name);
            ASSERT_NE(table, nullptr) << required->Name.toStdString();
            for (const auto& fd : required->Fields) {
                const TFieldDescription* f = table->Fields.Find(fd->Name);
                ASSERT_NE(f, nullptr) << fd->Name.toStdString();
                EXPECT_EQ(f->FieldType, fd->FieldType) << fd->Name.toStdString();
                EXPECT_EQ(f->Size, fd->Size) << fd->Name.toStdString();
            }
            for (const auto& id : required->Indexes) {
                const TIndexDescription* i = table->Indexes.Find(id->Name);
                ASSERT_NE(i, nullptr) << id->Name.toStdString();
                // Definitions are compared as normalized text, for example
                // tdate,catid,inflow,outflow,typeid.
                EXPECT_EQ(i->Definition, id->Definition);
            }
        }
    }

    QTemporaryDir dir;
    QString fileName;
    Database db;
};

// The transactions table before rows carried the import batch that stored them.
const QString kTransactionsBeforeBatches = QStringLiteral(
    "CREATE TABLE transactions (tid INTEGER PRIMARY KEY AUTOINCREMENT,tdate DATETIME,inflow MONEY,outflow MONEY,"
    "catid INTEGER,typeid TINYINT,atid INTEGER,notes TEXT(200),reference TEXT(63),account TEXT(24),stamp DATETIME)");
// kTransactions is the old table with batchid added after stamp, so the two differ by that one
// column.
const QString kTransactions =
    QString(kTransactionsBeforeBatches)
        .replace(QStringLiteral("stamp DATETIME)"), QStringLiteral("stamp DATETIME,batchid INTEGER)"));
const QString kBatchIndex = QStringLiteral("CREATE INDEX batchid ON transactions (batchid)");
const QString kImportBatches = QStringLiteral(
    "CREATE TABLE import_batches (batchid INTEGER PRIMARY KEY AUTOINCREMENT,created DATETIME,source TEXT(255))");
// The eight transaction indexes in model order. mid(0, 5) runs up to reference, mid(0, 6) up to
// stamp, mid(0, 7) leaves out tdate_amounts, and mid(7) is tdate_amounts alone.
const QStringList kTransactionIndexes = {
    QStringLiteral("CREATE INDEX tdate ON transactions (tdate)"),
    QStringLiteral("CREATE INDEX catid ON transactions (catid)"),
    QStringLiteral("CREATE INDEX typeid ON transactions (typeid)"),
    QStringLiteral("CREATE INDEX atid ON transactions (atid)"),
    QStringLiteral("CREATE INDEX reference ON transactions (reference)"),
    QStringLiteral("CREATE INDEX stamp ON transactions (stamp)"),
    kBatchIndex,
    QStringLiteral("CREATE INDEX tdate_amounts ON transactions (tdate,catid,inflow,outflow,typeid)"),
};
// The other four tables in model order, with the categories index; import_batches is last, so
// mid(0, size - 1) builds a file from before import batches.
const QStringList kOtherTables = {
    QStringLiteral("CREATE TABLE categories (catid INTEGER PRIMARY KEY AUTOINCREMENT,name TEXT(31),typeid TINYINT,"
                   "color TEXT(31),backcolor TEXT(31),groupname TEXT(31))"),
    QStringLiteral("CREATE INDEX groupname ON categories (groupname)"),
    QStringLiteral("CREATE TABLE schedule (atid INTEGER PRIMARY KEY AUTOINCREMENT,tnext DATETIME,tend DATETIME,"
                   "stype TINYINT,inflow MONEY,outflow MONEY,catid INTEGER,typeid TINYINT,notes TEXT(200),"
                   "hold TINYINT)"),
    QStringLiteral("CREATE TABLE catimle (cilid INTEGER PRIMARY KEY AUTOINCREMENT,patterntype TINYINT,"
                   "pattern TEXT(200),catid INTEGER,vorder INTEGER)"),
    kImportBatches,
};

} // namespace

// The model holds five tables in a fixed order; transactions has 12 fields and 8 indexes.
TEST(ApplicationSchema, HoldsTheFiveTablesInOrder) {
    const TApplicationSchema schema;
    ASSERT_EQ(schema.Tables().Count(), 5);
    EXPECT_EQ(schema.Tables()[0].Name, QStringLiteral("categories"));
    EXPECT_EQ(schema.Tables()[1].Name, QStringLiteral("schedule"));
    EXPECT_EQ(schema.Tables()[2].Name, QStringLiteral("transactions"));
    EXPECT_EQ(schema.Tables()[3].Name, QStringLiteral("catimle"));
    EXPECT_EQ(schema.Tables()[4].Name, QStringLiteral("import_batches"));
    EXPECT_EQ(schema.Tables()[2].Fields.Count(), 12);
    EXPECT_EQ(schema.Tables()[2].Indexes.Count(), 8);
    // Look-ups ignore case; adding stores lower case.
    TTableStructure t(QStringLiteral("T"));
    t.AddField(QStringLiteral("TDate"), ctDateTime);
    t.AddIndex(QStringLiteral("ByDate"), QStringLiteral("TDate,Notes"));
    EXPECT_EQ(t.Fields[0].Name, QStringLiteral("tdate"));
    EXPECT_EQ(t.Indexes.Find(QStringLiteral("BYDATE"))->Definition, QStringLiteral("tdate,notes"));
    EXPECT_EQ(schema.Tables().Find(QStringLiteral("Transactions")), &schema.Tables()[2]);
}

// Each field description must give the expected column clause. The clause is then created in a
// real file and read back.
TEST(SqliteSchema, FieldClausesAndTypesReadBack) {
    struct Case {
        TColumnType type;
        int size;
        QString clause;
        TColumnType readBack;
        int sizeBack;
    };
    const std::vector<Case> cases = {
        {ctUnknown, 0, QStringLiteral("c TEXT(10)"), ctString, 10},
        {ctAutoNumber, 0, QStringLiteral("c INTEGER PRIMARY KEY AUTOINCREMENT"), ctAutoNumber, 0},
        {ctLongInteger, 0, QStringLiteral("c INTEGER"), ctLongInteger, 0},
        {ctByte, 0, QStringLiteral("c TINYINT"), ctByte, 0},
        {ctNumber, 0, QStringLiteral("c FLOAT"), ctCurrency, 0}, // float and money read back alike
        {ctCurrency, 0, QStringLiteral("c MONEY"), ctCurrency, 0},
        {ctString, 63, QStringLiteral("c TEXT(63)"), ctString, 63},
        {ctDateTime, 0, QStringLiteral("c DATETIME"), ctDateTime, 0},
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        TFieldDescription fd;
        fd.Name = QStringLiteral("c");
        fd.FieldType = c.type;
        fd.Size = c.size;
        EXPECT_EQ(TSqliteDBSchema::GetFieldClause(fd), c.clause);

        // Every case gets its own file: f0.qfdb, f1.qfdb and so on.
        const QString name = dir.filePath(QStringLiteral("f%1.qfdb").arg(n++));
        Database::CreateEmpty(name);
        Database db;
        db.Open(name, QString());
        // A second column follows the tested one, so the clause is checked inside a column list;
        // only the first column is compared.
        db.Execute(QStringLiteral("CREATE TABLE t (") + c.clause + QStringLiteral(", other INTEGER)"));
        TNamedList<TFieldDescription> fields;
        TSqliteDBSchema(db).GetFieldNames(QStringLiteral("t"), fields);
        ASSERT_EQ(fields.Count(), 2);
        EXPECT_EQ(fields[0].FieldType, c.readBack) << c.clause.toStdString();
        EXPECT_EQ(fields[0].Size, c.sizeBack) << c.clause.toStdString();
    }
}

// An empty file gets each table followed by its indexes, table by table in model order.
TEST_F(SchemaFile, NewFileGetsEveryTableAndIndexInSchemaOrder) {
    const QStringList expected = {
        QStringLiteral("CREATE TABLE categories (catid INTEGER PRIMARY KEY AUTOINCREMENT,name TEXT(31),typeid TINYINT,"
                       "color TEXT(31),backcolor TEXT(31),groupname TEXT(31))"),
        QStringLiteral("CREATE INDEX groupname ON categories (groupname)"),
        QStringLiteral("CREATE TABLE schedule (atid INTEGER PRIMARY KEY AUTOINCREMENT,tnext DATETIME,tend DATETIME,"
                       "stype TINYINT,inflow MONEY,outflow MONEY,catid INTEGER,typeid TINYINT,notes TEXT(200),"
                       "hold TINYINT)"),
        kTransactions,
        kTransactionIndexes[0],
        kTransactionIndexes[1],
        kTransactionIndexes[2],
        kTransactionIndexes[3],
        kTransactionIndexes[4],
        kTransactionIndexes[5],
        kTransactionIndexes[6],
        kTransactionIndexes[7],
        QStringLiteral("CREATE TABLE catimle (cilid INTEGER PRIMARY KEY AUTOINCREMENT,patterntype TINYINT,"
                       "pattern TEXT(200),catid INTEGER,vorder INTEGER)"),
        kImportBatches,
    };
    EXPECT_EQ(Check(), expected);
    ExpectUpToDate();
    // An up-to-date file costs no statement at all.
    EXPECT_EQ(Check(), QStringList());
}

struct UpgradeCase {
    const char* title;
    QStringList setup; // the transactions table and its indexes as the old file has them
    QStringList expected;
};

// gtest uses this to print a parameter, so a failure shows the case title instead of raw bytes.
void PrintTo(const UpgradeCase& c, std::ostream* os) {
    *os << c.title;
}

class SchemaUpgrade : public SchemaFile, public ::testing::WithParamInterface<UpgradeCase> {};

// The other tables are built exactly as the model has them, so only the transactions table can
// differ.
TEST_P(SchemaUpgrade, SendsExactlyTheNeededStatements) {
    Run(kOtherTables);
    Run(GetParam().setup);
    EXPECT_EQ(Check(), GetParam().expected);
    ExpectUpToDate();
    EXPECT_EQ(Check(), QStringList()) << "a second check finds nothing to do";
}

// Missing columns are added in model order before missing indexes are created. Only the covering
// index is created for the file that lacks it. FLOAT against MONEY and upper-case names cause
// nothing. A model index on other columns is dropped and created again, as is tdate_amounts
// without typeid. An index the model does not know is left in place.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaUpgrade,
    ::testing::Values(
        UpgradeCase{"missing_stamp",
                    QStringList{QStringLiteral("CREATE TABLE transactions (tid INTEGER PRIMARY KEY AUTOINCREMENT,"
                                               "tdate DATETIME,inflow MONEY,outflow MONEY,catid INTEGER,typeid TINYINT,"
                                               "atid INTEGER,notes TEXT(200),reference TEXT(63),account TEXT(24))")} +
                        kTransactionIndexes.mid(0, 5) + kTransactionIndexes.mid(7),
                    {QStringLiteral("ALTER TABLE transactions ADD COLUMN stamp DATETIME"),
                     QStringLiteral("ALTER TABLE transactions ADD COLUMN batchid INTEGER"),
                     QStringLiteral("CREATE INDEX stamp ON transactions (stamp)"), kBatchIndex}},
        UpgradeCase{"older_file_gets_the_covering_index",
                    QStringList{kTransactions} + kTransactionIndexes.mid(0, 7),
                    {kTransactionIndexes[7]}},
        UpgradeCase{"file_before_import_batches_gets_the_batch_column",
                    QStringList{kTransactionsBeforeBatches} + kTransactionIndexes.mid(0, 6) +
                        kTransactionIndexes.mid(7),
                    {QStringLiteral("ALTER TABLE transactions ADD COLUMN batchid INTEGER"), kBatchIndex}},
        UpgradeCase{
            "float_and_currency_alike",
            QStringList{
                QString(kTransactions).replace(QStringLiteral("inflow MONEY"), QStringLiteral("inflow FLOAT"))} +
                kTransactionIndexes,
            {}},
        UpgradeCase{"names_ignore_case",
                    QStringList{QString(kTransactions)
                                    .replace(QStringLiteral("transactions"), QStringLiteral("TRANSACTIONS"))
                                    .replace(QStringLiteral("tdate"), QStringLiteral("TDate"))} +
                        kTransactionIndexes,
                    {}},
        UpgradeCase{"index_on_other_columns_is_rebuilt",
                    QStringList{kTransactions, QStringLiteral("CREATE INDEX tdate ON transactions (tdate, tid)")} +
                        kTransactionIndexes.mid(1),
                    {QStringLiteral("DROP INDEX tdate"), QStringLiteral("CREATE INDEX tdate ON transactions (tdate)")}},
        UpgradeCase{
            "amounts_index_gains_the_type",
            QStringList{kTransactions} + kTransactionIndexes.mid(0, 7) +
                QStringList{QStringLiteral("CREATE INDEX tdate_amounts ON transactions (tdate,catid,inflow,outflow)")},
            {QStringLiteral("DROP INDEX tdate_amounts"), kTransactionIndexes[7]}},
        UpgradeCase{
            "unknown_index_left_alone",
            QStringList{kTransactions, QStringLiteral("CREATE INDEX byamount ON transactions (inflow, outflow)")} +
                kTransactionIndexes,
            {}}),
    [](const ::testing::TestParamInfo<UpgradeCase>& info) { return std::string(info.param.title); });

// The read-back definition is lower case, without a blank after the comma: (A, b) gives a,b, which
// is also what GetIndexExpression builds.
TEST_F(SchemaFile, TwoColumnIndexDefinitionHasNoBlank) {
    Run({QStringLiteral("CREATE TABLE t (a INTEGER, b TEXT(5))"), QStringLiteral("CREATE INDEX ab ON t (A, b)")});
    TNamedList<TIndexDescription> indexes;
    TSqliteDBSchema(db).GetIndexNames(QStringLiteral("t"), indexes);
    ASSERT_EQ(indexes.Count(), 1);
    EXPECT_EQ(indexes[0].Definition, QStringLiteral("a,b"));
    EXPECT_EQ(TSqliteDBSchema::GetIndexExpression({QStringLiteral("A"), QStringLiteral("b")}), QStringLiteral("a,b"));
}

// A column of another size or type is changed by rebuilding the table; rows, indexes and the
// auto-number counter survive, longer or shorter.
class ColumnRebuild : public SchemaFile, public ::testing::WithParamInterface<QString> {};

// Each parameter gives reference a type other than the model's TEXT(63), so the check has to
// rebuild the table.
TEST_P(ColumnRebuild, KeepsRowsIndexesAndCounter) {
    Run(kOtherTables);
    Run({QString(kTransactions).replace(QStringLiteral("reference TEXT(63)"), GetParam())});
    Run(kTransactionIndexes);
    // An extra unique index the model does not list must survive the rebuild.
    Run({QStringLiteral("CREATE UNIQUE INDEX extra ON transactions (reference, tid)")});
    for (int i = 1; i <= 5; ++i) {
        auto st = db.Prepare(QStringLiteral("INSERT INTO transactions (tdate, inflow, notes, reference) "
                                            "VALUES (:d, :m, :n, :r)"));
        // Amounts are i × 1.25, so row 4 holds 5.00, stored as 50000.
        st.Bind(":d", QDate(2020, 1, i)).BindMoney(":m", i * 1.25).Bind(":n", QStringLiteral("note %1").arg(i));
        st.Bind(":r", QStringLiteral("a reference of fifty-one characters, longer than 31 #%1").arg(i));
        st.Exec();
    }
    db.Execute(QStringLiteral("DELETE FROM transactions WHERE tid = 5")); // the counter stays at 5

    const QStringList sent = Check();
    ASSERT_FALSE(sent.isEmpty());
    ExpectUpToDate();
    EXPECT_EQ(Check(), QStringList());

    auto rows =
        db.Prepare(QStringLiteral("SELECT tid, tdate, inflow, notes, reference FROM transactions ORDER BY tid"));
    for (int i = 1; i <= 4; ++i) {
        ASSERT_TRUE(rows.Step());
        EXPECT_EQ(rows.Int(0), i);
        EXPECT_EQ(rows.Date(1), QDate(2020, 1, i));
        // Scaled by 10000: 1.25 × i × 10000 = 12500 × i.
        EXPECT_EQ(rows.Int64(2), i * 12500);
        EXPECT_EQ(rows.Text(3), QStringLiteral("note %1").arg(i));
        EXPECT_EQ(rows.Text(4), QStringLiteral("a reference of fifty-one characters, longer than 31 #%1").arg(i));
    }
    EXPECT_FALSE(rows.Step());
    TNamedList<TIndexDescription> indexes;
    TSqliteDBSchema(db).GetIndexNames(QStringLiteral("transactions"), indexes);
    ASSERT_NE(indexes.Find(QStringLiteral("extra")), nullptr);
    EXPECT_EQ(indexes.Find(QStringLiteral("extra"))->Definition, QStringLiteral("reference,tid"));
    // Nine indexes: the model's eight and the extra one.
    EXPECT_EQ(indexes.Count(), 9);

    db.Execute(QStringLiteral("INSERT INTO transactions (notes) VALUES ('new')"));
    // The AUTOINCREMENT counter stayed at 5 through the rebuild, so the next key is 6 even though
    // the highest remaining key is 4.
    EXPECT_EQ(db.LastInsertId(), 6) << "keys are never reused";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ColumnRebuild,
                         ::testing::Values(QStringLiteral("reference TEXT(51)"), QStringLiteral("reference TEXT(255)"),
                                           QStringLiteral("reference TEXT"), QStringLiteral("reference INTEGER")));

// A file from before import batches: its rows stay as they were and belong to no import.
TEST_F(SchemaFile, AFileBeforeImportBatchesKeepsItsRowsOutsideEveryBatch) {
    // Every other table except import_batches, which does not exist in such a file yet.
    Run(kOtherTables.mid(0, kOtherTables.size() - 1));
    Run(QStringList{kTransactionsBeforeBatches} + kTransactionIndexes.mid(0, 6) + kTransactionIndexes.mid(7));
    db.Execute(QStringLiteral("INSERT INTO transactions (tdate, notes, reference) VALUES ('2020-01-02', 'old', 'R1')"));
    // Transactions comes before import_batches in the model, so its column and index are sent
    // before the new table is created.
    EXPECT_EQ(Check(), (QStringList{QStringLiteral("ALTER TABLE transactions ADD COLUMN batchid INTEGER"), kBatchIndex,
                                    kImportBatches}));
    ExpectUpToDate();
    auto rows = db.Prepare(QStringLiteral("SELECT notes, reference, batchid FROM transactions"));
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.Text(0), QStringLiteral("old"));
    EXPECT_EQ(rows.Text(1), QStringLiteral("R1"));
    // Old rows get no batchid: the added column holds null.
    EXPECT_TRUE(rows.IsNull(2));
    EXPECT_FALSE(rows.Step());
}

// cilid starts as a plain INTEGER PRIMARY KEY; ExpectUpToDate confirms it became an auto-number.
// The next key continues after the existing row 7.
TEST_F(SchemaFile, AKeyWithoutAutoNumberBecomesOne) {
    Run({QStringLiteral("CREATE TABLE catimle (cilid INTEGER PRIMARY KEY, patterntype TINYINT, pattern TEXT(200), "
                        "catid INTEGER, vorder INTEGER)"),
         QStringLiteral("INSERT INTO catimle (cilid, pattern) VALUES (7, 'shop')")});
    Check();
    ExpectUpToDate();
    db.Execute(QStringLiteral("INSERT INTO catimle (pattern) VALUES ('next')"));
    EXPECT_EQ(db.LastInsertId(), 8);
}

TEST_F(SchemaFile, AFailingUpgradeLeavesTheFileAsItWas) {
    // Index and table names share one name space in SQLite, so a table of the user's named "stamp"
    // makes the upgrade fail after the column was added; the column must not stay half-added.
    Run(kOtherTables);
    Run({QStringLiteral("CREATE TABLE transactions (tid INTEGER PRIMARY KEY AUTOINCREMENT,tdate DATETIME,inflow MONEY,"
                        "outflow MONEY,catid INTEGER,typeid TINYINT,atid INTEGER,notes TEXT(200),reference TEXT(63),"
                        "account TEXT(24))"),
         QStringLiteral("CREATE TABLE stamp (x INTEGER)")});
    Run(kTransactionIndexes.mid(0, 5));
    // The check throws because the index named stamp collides with the table named stamp.
    EXPECT_THROW(Check(), DbError);
    TNamedList<TFieldDescription> fields;
    TSqliteDBSchema(db).GetFieldNames(QStringLiteral("transactions"), fields);
    // Neither stamp nor batchid stays in the table: it keeps exactly its ten old columns, so the
    // statements already sent were undone together.
    EXPECT_EQ(fields.Find(QStringLiteral("stamp")), nullptr);
    EXPECT_EQ(fields.Count(), 10);
}

// A table without fields sends nothing and CreateTable returns false.
TEST_F(SchemaFile, CreateTableWithoutColumnsSendsNothing) {
    RecordingSchema schema(db);
    EXPECT_FALSE(schema.CreateTable(TTableStructure(QStringLiteral("empty"))));
    EXPECT_TRUE(schema.sent.isEmpty());
    // A failing statement is swallowed and stops the table's indexes.
    Run({QStringLiteral("CREATE TABLE clash (x INTEGER)")});
    TTableStructure clash(QStringLiteral("clash"));
    clash.AddField(QStringLiteral("y"), ctByte);
    clash.AddIndex(QStringLiteral("y"), QStringLiteral("y"));
    EXPECT_FALSE(schema.CreateTable(clash));
    // Only the CREATE TABLE was sent; the index statement never followed.
    EXPECT_EQ(schema.sent.size(), 1);
}

TEST_F(SchemaFile, PrimaryKeyIsNeverDropped) {
    RecordingSchema schema(db);
    // An index named primarykey is never dropped: not even a statement is sent.
    schema.DropDBIndex(QStringLiteral("transactions"), QStringLiteral("primarykey"));
    EXPECT_TRUE(schema.sent.isEmpty());
}

// The declared type of a column is read from the file, and the engine hands back a quoted type
// without its quotes: pasted into the rebuilt table it would declare columns of the file's choice.
TEST_F(SchemaFile, ARebuildDeclaresOnlyWhatTheModelSays) {
    Run(kOtherTables);
    // The notes type is a quoted string holding commas and column definitions, and the last column
    // has a quote in its name and a quoted type.
    Run({QStringLiteral("CREATE TABLE transactions (tid INTEGER PRIMARY KEY AUTOINCREMENT,tdate DATETIME,"
                        "inflow MONEY,outflow MONEY,catid INTEGER,typeid TINYINT,atid INTEGER,"
                        "notes \"TEXT(200), injected INTEGER, more TEXT\",reference TEXT(51),account TEXT(24),"
                        "stamp DATETIME,\"odd \"\"name\" \"BLOB, injected2 INTEGER\")"),
         QStringLiteral("INSERT INTO transactions (notes, reference, \"odd \"\"name\") VALUES ('n', 'r', x'0102')")});
    // reference TEXT(51) differs from the model's TEXT(63), so the table is rebuilt, and batchid
    // is missing as well.
    Run(kTransactionIndexes.mid(0, 6) + kTransactionIndexes.mid(7)); // the table has no batchid yet
    const QStringList sent = Check();
    ASSERT_FALSE(sent.isEmpty());
    ExpectUpToDate();
    QStringList names;
    for (const ColumnInfo& c : db.Columns(QStringLiteral("transactions")))
        names << c.name;
    // After the rebuild the model's columns keep their order, the column the model does not know
    // stays after stamp, and batchid comes last.
    EXPECT_EQ(names, (QStringList{QStringLiteral("tid"), QStringLiteral("tdate"), QStringLiteral("inflow"),
                                  QStringLiteral("outflow"), QStringLiteral("catid"), QStringLiteral("typeid"),
                                  QStringLiteral("atid"), QStringLiteral("notes"), QStringLiteral("reference"),
                                  QStringLiteral("account"), QStringLiteral("stamp"), QStringLiteral("odd \"name"),
                                  QStringLiteral("batchid")}));
    auto row = db.Prepare(QStringLiteral("SELECT notes, reference, \"odd \"\"name\" FROM transactions"));
    ASSERT_TRUE(row.Step());
    EXPECT_EQ(row.Text(0), QStringLiteral("n"));
    EXPECT_EQ(row.Text(1), QStringLiteral("r"));
    EXPECT_EQ(row.Value(2).toByteArray(), QByteArray("\x01\x02"))
        << "a column the model does not know keeps its values";
    // No statement may carry text taken from the file's declared types.
    for (const QString& sql : sent)
        EXPECT_FALSE(sql.contains(QStringLiteral("injected"))) << sql.toStdString();
}
