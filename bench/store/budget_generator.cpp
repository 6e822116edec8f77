/*
 * Builds benchmark budget files: a new SQLite file is brought to the application schema, then
 * filled with 60 categories and the requested number of pseudo-random transactions, all inserted
 * through the store layer inside one SQL transaction. GenerateBudgetFile writes under a ".part"
 * name and renames only after the commit and close. BudgetFileFor generates only when the final
 * name is missing, so it reuses a file only once the file is complete. The fixed seed gives the
 * same content for the same count on every run.
 */
#include "budget_generator.h"

#include "store/database.h"
#include "store/sqlite_schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace bench {

void GenerateBudgetFile(const QString& fileName, int transactions) {
    // The target goes first because QFile::rename does not overwrite an existing file; a leftover
    // ".part" from an interrupted run is cleared as well.
    QFile::remove(fileName);
    const QString partial = fileName + QStringLiteral(".part");
    QFile::remove(partial);
    store::Database::CreateEmpty(partial);
    store::Database db;
    db.Open(partial, QString());
    // The empty file gets the application schema here, before any insert into its tables.
    store::TSqliteDBSchema(db).PerformCheck(store::TApplicationSchema());

    QRandomGenerator random(20240601); // the same files on every machine
    store::TransactionGuard guard(db);
    constexpr int kCategories = 60;
    {
        auto st = db.Prepare(QStringLiteral("INSERT INTO categories (name, typeid, color, backcolor, groupname) "
                                            "VALUES (:name, :type, :color, :back, :group)"));
        for (int i = 1; i <= kCategories; ++i) {
            // Categories 1 to 45 get type 1 and 46 to 60 type 2; the transaction loop uses the
            // same split of 45 to tell income from spending.
            st.Bind(":name", QStringLiteral("Category %1").arg(i)).Bind(":type", i <= 45 ? 1 : 2);
            st.Bind(":color", QStringLiteral("%1").arg(random.bounded(0xFFFFFF)))
                .Bind(":back", QStringLiteral("-16777211"))
                .Bind(":group", QStringLiteral("Group %1").arg(i % 8));
            st.Exec();
        }
    }
    static const char* const kNotes[] = {"Groceries at the corner shop", "Monthly rent", "Salary",
                                         "Fuel", "Pharmacy", "Internet and phone", "Dinner with friends",
                                         "Train ticket", "Insurance premium", "Refund for returned shoes"};
    const QDate first(2014, 1, 1);
    const int days = static_cast<int>(first.daysTo(QDate(2024, 1, 1)));
    auto st = db.Prepare(QStringLiteral(
        "INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid, notes, reference, account, stamp) "
        "VALUES (:tdate, :inflow, :outflow, :catid, :typeid, 0, :notes, :reference, :account, :stamp)"));
    const QDateTime stamp(QDate(2024, 1, 2), QTime(10, 0));
    for (int i = 0; i < transactions; ++i) {
        // Example: category 50 is above 45, so it counts as income, with the amount in inflow, 0
        // in outflow and typeid 2; amounts are 1 to 499999 hundredths, that is 0.01 to 4999.99.
        const int category = 1 + static_cast<int>(random.bounded(kCategories));
        const bool income = category > 45;
        const double amount = static_cast<double>(random.bounded(1, 500000)) / 100.0;
        st.Bind(":tdate", first.addDays(random.bounded(days)))
            .BindMoney(":inflow", income ? amount : 0.0)
            .BindMoney(":outflow", income ? 0.0 : amount)
            .Bind(":catid", category)
            .Bind(":typeid", income ? 2 : 1)
            .Bind(":notes", QString::fromLatin1(kNotes[random.bounded(10)]) + QStringLiteral(" #%1").arg(i))
            .Bind(":reference", QStringLiteral("REF%1").arg(i, 10, 10, QLatin1Char('0')))
            .Bind(":account", QStringLiteral("DE0012345678"))
            .Bind(":stamp", stamp);
        st.Exec();
    }
    // The commit comes before the close and the rename, so the final name only ever holds
    // committed data.
    guard.Commit();
    db.Close();
    QFile::rename(partial, fileName);
}

QString BudgetFileFor(const QString& folder, int transactions) {
    QDir().mkpath(folder);
    const QString name = QDir(folder).filePath(QStringLiteral("budget_%1.qfdb").arg(transactions));
    if (!QFileInfo::exists(name))
        GenerateBudgetFile(name, transactions);
    return name;
}

} // namespace bench
