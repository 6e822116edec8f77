// The recurring transactions and the windows on them, each beside the smallest plain query that
// does the same work on the same file (the "floor"): a generated budget file of 1M transactions over
// 2014-2023 with 1,000 schedules, "today" pinned to 31 December 2023.
#include "../store/budget_generator.h"
#include "../support/bench_support.h"

#include "domain/data_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// "Today" is pinned so that the due dates do not depend on the clock. The schedules' next date is
// set from this value, and the undo step restores it.
const QDate kToday(2023, 12, 31);
constexpr int kTransactions = 1000000;
// There are 1,000 schedules, each of which proposes ten occurrences, giving the 10,000 rows of the
// approval benchmarks.
constexpr int kSchedules = 1000;
constexpr int kDaily = 0;

// The 1M file with its 1,000 schedules: daily ones whose next date is ten days back, so that all of
// them together propose 10,000 occurrences (ten each, the last one today).
QString ScheduleFile() {
    const QString file = bench::DataFolder() + QStringLiteral("/recurring-1m.qfdb");
    // The built file is cached on disk: when it already exists, it is reused as is. Deleting it
    // forces a new copy of the 1M file and new schedules.
    if (QFile::exists(file))
        return file;
    const QString base = bench::BudgetFileFor(bench::DataFolder(), kTransactions);
    QFile::copy(base, file);
    Tdm dm(nullptr, bench::DataFolder() + QStringLiteral("/bench-recurring.ini"));
    dm.SetCurrentBudgetFile(dm.AppendBudgetFile(std::make_unique<TBudgetFile>(file, QStringLiteral("bench"))));
    dm.LoadDatabase();
    // All 1,000 schedule inserts run inside one transaction, written by the single Commit.
    store::TransactionGuard guard(dm.Connection());
    for (int i = 0; i < kSchedules; ++i) {
        TSchedule s;
        // The next date is 2023-12-22. Counting from there through 2023-12-31 gives ten
        // occurrences per schedule, and 1,000 × 10 = 10,000.
        s.Date = kToday.addDays(-9);
        s.ScheduleType = kDaily;
        s.TransactionType = ttExpense;
        // The category cycles from 1 to 60, and the outflow runs from 10 to 99.
        s.Category = 1 + i % 60;
        s.AmountOut = 10 + i % 90;
        s.Notes = QStringLiteral("schedule %1").arg(i);
        dm.AddScheduleToDB(s);
    }
    guard.Commit();
    return file;
}

Tdm& Budget() {
    // One data module is shared by every benchmark except the bulk delete, which opens its own
    // copies.
    static std::unique_ptr<Tdm> dm;
    if (!dm) {
        const QString file = ScheduleFile();
        dm = std::make_unique<Tdm>(nullptr, bench::DataFolder() + QStringLiteral("/bench-recurring.ini"));
        dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(file, QStringLiteral("bench"))));
        dm->LoadDatabase();
        dm->LoadScheduleTypes();
        dm->LoadCategories();
        // SetToday runs before the month is set, so the due lists are measured against 2023-12-31.
        dm->SetToday(kToday);
        dm->UpdateMonth(QDate(2023, 12, 1));
    }
    return *dm;
}

qint64 StepAll(store::Statement& st) {
    qint64 sum = 0;
    const int columns = st.ColumnCount();
    while (st.Step())
        for (int c = 0; c < columns; ++c)
            sum += st.Int64(c);
    return sum;
}

// These are the schedule rows read by both floors below, joined to the category name and ordered
// by atid.
const QString kScheduleRows = QStringLiteral(
    "SELECT s.atid, s.tnext, s.tend, s.stype, s.inflow, s.outflow, s.catid, s.typeid, s.notes, s.hold, c.name "
    "FROM schedule s LEFT JOIN categories c ON c.catid = s.catid ORDER BY s.atid");

// ---- the recurring tab's refresh: the list and the count of due held schedules ----
void BM_RecurringTabRefresh(benchmark::State& state) {
    Tdm& dm = Budget();
    for (auto _ : state) {
        dm.RefreshRecurring();
        benchmark::DoNotOptimize(dm.getDueScheduleCount());
    }
}

void BM_RecurringTabRefresh_Floor(benchmark::State& state) {
    Tdm& dm = Budget();
    for (auto _ : state) {
        auto st = dm.GetDataSet(kScheduleRows);
        int rows = 0;
        while (st->Step()) {
            benchmark::DoNotOptimize(st->Date(1));
            benchmark::DoNotOptimize(st->Text(8));
            benchmark::DoNotOptimize(st->Text(10));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
}

// ---- the due list of all schedules (10,000 proposals) ----
void BM_DueList(benchmark::State& state) {
    Tdm& dm = Budget();
    for (auto _ : state) {
        int count = 0;
        // Each proposal arrives as an owned pointer. The lambda reads its date and lets it go, so
        // proposals are freed one by one rather than kept.
        dm.TryProcessSchedule([&count](std::unique_ptr<TTransaction> t) {
            benchmark::DoNotOptimize(t->Date);
            ++count;
        });
        benchmark::DoNotOptimize(count);
    }
}

void BM_DueList_Floor(benchmark::State& state) {
    // The schedule rows and the same dates stepped through, without records.
    Tdm& dm = Budget();
    for (auto _ : state) {
        auto st = dm.GetDataSet(kScheduleRows);
        qint64 days = 0;
        while (st->Step())
            for (QDate d = st->Date(1); d.isValid() && d <= kToday; d = d.addDays(1))
                days += d.day();
        benchmark::DoNotOptimize(days);
    }
}

// ---- approving 10,000 occurrences in one go (one commit), undone between runs ----
struct Undo {
    Tdm& dm;
    qint64 lastTid;
    ~Undo() {
        store::TransactionGuard guard(dm.Connection());
        dm.ExecuteSql(QStringLiteral("DELETE FROM transactions WHERE tid > :t"), {{":t", lastTid}});
        dm.ExecuteSql(QStringLiteral("UPDATE schedule SET tnext = :d"), {{":d", kToday.addDays(-9)}});
        guard.Commit();
    }
};

void BM_Approve10k(benchmark::State& state) {
    Tdm& dm = Budget();
    std::vector<std::unique_ptr<TTransaction>> proposals;
    // The proposals are gathered once, before the timed loop. The list holds raw pointers owned by
    // proposals, and occurrences keeps their dates in the same order.
    dm.TryProcessSchedule([&proposals](std::unique_ptr<TTransaction> t) { proposals.push_back(std::move(t)); });
    std::vector<TTransaction*> list;
    std::vector<QDate> occurrences;
    for (const auto& t : proposals) {
        list.push_back(t.get());
        occurrences.push_back(t->Date);
    }
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The highest tid is taken before the approval, so the undo removes only rows above
            // it.
            Undo undo{dm, dm.GetOne(QStringLiteral("SELECT max(tid) FROM transactions")).toLongLong()};
            state.ResumeTiming();
            benchmark::DoNotOptimize(dm.AddScheduledTransactions(list, occurrences));
            // Timing stops before the block closes, so the undo runs in the destructor without
            // being measured.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(list.size());
}

void BM_Approve10k_Floor(benchmark::State& state) {
    Tdm& dm = Budget();
    std::vector<std::unique_ptr<TTransaction>> proposals;
    dm.TryProcessSchedule([&proposals](std::unique_ptr<TTransaction> t) { proposals.push_back(std::move(t)); });
    for (auto _ : state) {
        state.PauseTiming();
        {
            Undo undo{dm, dm.GetOne(QStringLiteral("SELECT max(tid) FROM transactions")).toLongLong()};
            state.ResumeTiming();
            store::Database& db = dm.Connection();
            store::TransactionGuard guard(db);
            auto insert = db.Prepare(
                QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid, notes, stamp) "
                               "VALUES (:tdate, :inflow, :outflow, :catid, :typeid, :atid, :notes, :stamp)"));
            // The condition tnext < :n moves a schedule's next date only forward. After all rows,
            // each schedule's tnext is the day after its latest occurrence, whatever the order of
            // the rows.
            auto update = db.Prepare(QStringLiteral("UPDATE schedule SET tnext = :n WHERE atid = :a AND tnext < :n"));
            const QString stamp = QStringLiteral("2024-01-01 10:00:00");
            for (const auto& t : proposals) {
                // Each statement is reset before it is rebound for the next row.
                insert.Reset();
                insert.Bind(":tdate", t->Date).BindMoney(":inflow", t->AmountIn).BindMoney(":outflow", t->AmountOut);
                insert.Bind(":catid", t->Category).Bind(":typeid", t->TransactionType).Bind(":atid", t->AutoId);
                insert.Bind(":notes", t->Notes).Bind(":stamp", stamp);
                insert.Exec();
                update.Reset();
                update.Bind(":n", t->Date.addDays(1)).Bind(":a", t->AutoId);
                update.Exec();
            }
            guard.Commit();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// ---- the transaction view of one category over twelve months ----
void BM_TransactionView12Months(benchmark::State& state) {
    Tdm& dm = Budget();
    for (auto _ : state) {
        // The floor below matches this view with category 7 and the range 2023-01-01 to 2024-01-01
        // exclusive.
        auto view = dm.GetTransactionView(QDate(2023, 1, 1), QDate(2023, 12, 31), 7, 0);
        benchmark::DoNotOptimize(view->RecordCount());
    }
}

void BM_TransactionView12Months_Floor(benchmark::State& state) {
    Tdm& dm = Budget();
    for (auto _ : state) {
        auto st = dm.GetDataSet(
            QStringLiteral("SELECT t.tid, t.tdate, c.name, t.notes, t.inflow, t.outflow, t.atid, t.catid, t.typeid, "
                           "t.reference, t.account FROM transactions t LEFT JOIN categories c ON c.catid = t.catid "
                           "WHERE t.tdate >= :f AND t.tdate < :t AND t.catid = :c ORDER BY t.tdate, t.tid"),
            {{":f", QDate(2023, 1, 1)}, {":t", QDate(2024, 1, 1)}, {":c", 7}});
        benchmark::DoNotOptimize(StepAll(*st));
    }
}

// ---- bulk delete of one year (about 100,000 rows), each run on a fresh copy of the file ----
void BulkDelete(benchmark::State& state, bool floor) {
    // The base file is built or reused before the loop. Each iteration copies it, so the deletes
    // never touch the shared file.
    const QString base = ScheduleFile();
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        const QString file = dir.filePath(QStringLiteral("delete.qfdb"));
        QFile::remove(file);
        QFile::copy(base, file);
        Tdm dm(nullptr, dir.filePath(QStringLiteral("q.ini")));
        dm.SetCurrentBudgetFile(dm.AppendBudgetFile(std::make_unique<TBudgetFile>(file, QStringLiteral("del"))));
        dm.LoadDatabase();
        // The number of rows in 2022 is counted before timing starts and reported as the rows
        // counter.
        const int count = dm.GetTransactionCount(QDate(2022, 1, 1), QDate(2022, 12, 31));
        state.ResumeTiming();
        if (floor) {
            store::Statement st =
                dm.Connection().Prepare(QStringLiteral("DELETE FROM transactions WHERE tdate >= :a AND tdate < :b"));
            st.Bind(":a", QDate(2022, 1, 1)).Bind(":b", QDate(2023, 1, 1));
            st.Exec();
        } else {
            dm.DeleleTransactionsInDateRange(QDate(2022, 1, 1), QDate(2022, 12, 31));
        }
        state.PauseTiming();
        state.counters["rows"] = count;
        // The connection is closed with timing paused, so the next copy starts from a closed file.
        dm.DBConnectionClose();
        state.ResumeTiming();
    }
}
void BM_BulkDeleteYear(benchmark::State& state) {
    BulkDelete(state, false);
}
void BM_BulkDeleteYear_Floor(benchmark::State& state) {
    BulkDelete(state, true);
}

BENCHMARK(BM_RecurringTabRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecurringTabRefresh_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DueList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DueList_Floor)->Unit(benchmark::kMillisecond);
// Only three iterations run, since each adds 10,000 rows and its undo deletes them again.
BENCHMARK(BM_Approve10k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Approve10k_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TransactionView12Months)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransactionView12Months_Floor)->Unit(benchmark::kMillisecond);
// Only two iterations run, since each needs a fresh copy of the 1M file.
BENCHMARK(BM_BulkDeleteYear)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BulkDeleteYear_Floor)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    // The application object exists for the whole run, before the shared data module is made.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
