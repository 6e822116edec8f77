/*
 * Helpers and a gtest fixture for store tests. They build budget files, optionally keyed, that
 * hold a known series of transactions, and they read back a row count and inflow total. The
 * fixture gives each test a clean documents folder, a temporary directory and a scripted host for
 * constructing a Tdm. MakeBudget and Expected agree on the inflow series, so a test can compare
 * ReadContent with Expected(rows) after any operation on the file.
 */
#pragma once

#include "app/utilities.h"
#include "domain/data_module.h"
#include "scripted_tdm_host.h"
#include "store/sqlite_schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace storetest {

// Returns an empty array when the file cannot be opened for reading.
inline QByteArray Hash(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// ASSERT_TRUE only compiles in a function returning void; when the open fails it returns before
// writing.
inline void WriteFile(const QString& name, const QByteArray& bytes) {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A budget file with the full schema and `rows` transactions whose inflows are 0.01, 0.02, ...
inline void MakeBudget(const QString& name, const QString& key, int rows) {
    // The file is created empty, then reopened so the application schema can be applied and the
    // transactions table exists before rows are inserted.
    store::Database::CreateEmpty(name, key);
    store::Database db;
    db.Open(name, key);
    store::TSqliteDBSchema(db).PerformCheck(store::TApplicationSchema());
    // All inserts run in one transaction, committed only after the last row.
    store::TransactionGuard guard(db);
    auto st = db.Prepare(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, typeid, notes) "
                                        "VALUES (:d, :in, 0, 2, :n)"));
    for (int i = 1; i <= rows; ++i) {
        // Row i is dated i days after 1 January 2023 and has an inflow of i/100.
        st.Bind(":d", QDate(2023, 1, 1).addDays(i)).BindMoney(":in", i / 100.0).Bind(":n", QStringLiteral("row %1").arg(i));
        st.Exec();
    }
    guard.Commit();
}

struct Content {
    // -1 marks a value that was never read.
    qint64 rows = -1;
    qint64 inflow = -1; // ten-thousandths
    bool operator==(const Content&) const = default;
};

// Throws DbError when the file does not open with key.
inline Content ReadContent(const QString& name, const QString& key) {
    store::Database db;
    db.Open(name, key);
    auto st = db.Prepare(QStringLiteral("SELECT COUNT(*), TOTAL(inflow) FROM transactions"));
    st.Step();
    // TOTAL yields a floating value; it is cast back to whole ten-thousandths.
    return Content{st.Int64(0), static_cast<qint64>(st.Double(1))};
}

// Sum of i/100 for i = 1..rows, in ten-thousandths: rows = 10 gives 10 * 11 / 2 * 100 = 5500, that
// is 0.55.
inline Content Expected(int rows) { return Content{rows, static_cast<qint64>(rows) * (rows + 1) / 2 * 100}; }

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Removes folders left by earlier runs so no test starts with stored data.
        QDir(DataFolder()).removeRecursively();
        QDir(GetDocumentsFolder() + QStringLiteral("Quillfen")).removeRecursively();
        ini = dir.filePath(QStringLiteral("quillfen.ini"));
    }
    // Each Tdm gets the shared scripted host and an ini file inside the temporary directory.
    std::unique_ptr<Tdm> MakeDm() { return std::make_unique<Tdm>(&host, ini); }
    static QString DataFolder() { return GetDocumentsFolder() + QStringLiteral("Quillfen/"); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Makes a budget file, lists it and makes it the current one (not opened).
    TBudgetFile* UseFile(Tdm& dm, const QString& name, const QString& key = QString(), int rows = 10) {
        MakeBudget(name, key, rows);
        TBudgetFile* B = dm.AppendBudgetFile(std::make_unique<TBudgetFile>(name, QStringLiteral("Test")));
        dm.SetCurrentBudgetFile(B);
        return B;
    }

    QTemporaryDir dir;
    ScriptedTdmHost host;
    QString ini;
};

} // namespace storetest
