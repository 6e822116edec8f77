// Each data-module operation is measured beside the smallest plain query that gives the same
// numbers on the same file (the "floor"), on generated budget files of 10k, 100k and 1M
// transactions over 2014-2023. The shown month is December 2023, so the year-to-date and the
// twelve-month ranges are each a tenth of the file and the running total reads all of it.
#include "../store/budget_generator.h"
#include "../support/bench_support.h"

#include "app/money.h"
#include "domain/data_module.h"
#include "domain/display_format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>

namespace {

// The month is its first day: every month range below runs from kMonth inclusive to
// kMonth.addMonths(1) exclusive, which is 2023-12-01 up to but not including 2024-01-01.
const QDate kMonth(2023, 12, 1);

// One open data module per file size, kept for the whole run.
Tdm& Budget(int transactions) {
    // Keyed by transaction count, so each file size is opened only once and kept until the process
    // ends. On the first lookup, operator[] inserts an empty pointer, and the block below fills
    // it.
    static std::map<int, std::unique_ptr<Tdm>> open;
    auto& dm = open[transactions];
    if (!dm) {
        const QString file = bench::BudgetFileFor(bench::DataFolder(), transactions);
        dm = std::make_unique<Tdm>(nullptr, bench::DataFolder() + QStringLiteral("/bench.ini"));
        dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(file, QStringLiteral("bench"))));
        dm->LoadDatabase();
        dm->LoadScheduleTypes();
        dm->LoadCategories();
        // The 200 schedules are written into the shared generated file and committed together.
        // Later runs of this program find at least 200 and skip the step. A file that already
        // holds 200 or more is left as it is.
        if (dm->GetOne(QStringLiteral("SELECT count(*) FROM schedule")).toInt() < 200) {
            store::TransactionGuard guard(dm->Connection());
            for (int i = 0; i < 200; ++i) {
                TSchedule s;
                // The start dates run one day apart from 2023-01-01. For example, i = 199 gives
                // 2023-07-19.
                s.Date = QDate(2023, 1, 1).addDays(i);
                // The index cycles over 1 to 14: i = 0 gives 1, i = 13 gives 14, and i = 14 gives
                // 1 again.
                s.ScheduleType = Tdm::GetScheduleIdByIndex(1 + i % 14);
                s.TransactionType = ttExpense;
                s.AmountOut = 10 + i;
                // Every third schedule (i = 0, 3, 6, …) ends on 2023-12-20. The others get an
                // invalid QDate, which is no end date.
                s.EndDate = i % 3 == 0 ? QDate(2023, 12, 20) : QDate();
                dm->AddScheduleToDB(s);
            }
            guard.Commit();
        }
        // This is set once per file before any benchmark uses it, so every refresh below works on
        // December 2023.
        dm->UpdateMonth(kMonth);
    }
    return *dm;
}

// Reports the size under test in the benchmark's label, such as "100000 transactions".
void Label(benchmark::State& state) {
    state.SetLabel(QStringLiteral("%1 transactions").arg(state.range(0)).toStdString());
}

// Reads every column of every row as a 64-bit integer and returns the sum. Each value is decoded,
// and the returned value can be handed to DoNotOptimize. The column count is read once, before
// stepping.
qint64 StepAll(store::Statement& st) {
    qint64 sum = 0;
    const int columns = st.ColumnCount();
    while (st.Step())
        for (int c = 0; c < columns; ++c)
            sum += st.Int64(c);
    return sum;
}

// ---- loading the month into tmTransactions ----
void BM_LoadMonth(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        dm.RefreshTransactions();
        // The record count is passed to DoNotOptimize so that the refreshed data set is used.
        benchmark::DoNotOptimize(dm.tmTransactions()->RecordCount());
    }
    Label(state);
}

void BM_LoadMonth_Floor(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The floor fetches the same eleven columns as the month list. The LEFT JOIN keeps rows
        // whose category has no match, with a null name.
        auto st = dm.GetDataSet(
            QStringLiteral("SELECT t.tid, t.tdate, c.name, t.notes, t.inflow, t.outflow, t.atid, t.catid, t.typeid, "
                           "t.reference, t.account FROM transactions t LEFT JOIN categories c ON c.catid = t.catid "
                           "WHERE t.tdate >= :f AND t.tdate < :t ORDER BY t.tdate, t.tid"),
            {{":f", kMonth}, {":t", kMonth.addMonths(1)}});
        int rows = 0;
        while (st->Step()) {
            // Only the date and the text columns (date, category name, notes, reference) are
            // decoded. The numeric columns are stepped over.
            benchmark::DoNotOptimize(st->Date(1));
            benchmark::DoNotOptimize(st->Text(2));
            benchmark::DoNotOptimize(st->Text(3));
            benchmark::DoNotOptimize(st->Text(9));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
    Label(state);
}

// ---- category summary: year to date, twelve months ----
void BM_RefreshCategories(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        dm.RefreshCategories();
        benchmark::DoNotOptimize(dm.quCategories()->RecordCount());
    }
    Label(state);
}

void BM_RefreshCategoriesTwelveMonths(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    // One category refresh runs before timing starts. Only the reopening of the twelve-month
    // report is measured.
    dm.RefreshCategories();
    for (auto _ : state) {
        dm.OpenReportDataSet(*dm.quLast12MonthsReport());
        benchmark::DoNotOptimize(dm.quLast12MonthsReport()->RecordCount());
    }
    Label(state);
}

// The per-category sums alone, in the fastest plain form found: per day and category in the order of
// the index tdate_amounts, then per category. (The direct "GROUP BY catid" makes the engine of
// SQLCipher 3.4.1 pick the single-column tdate index and read every row: 0.4 s on 1M.)
void SummaryFloor(benchmark::State& state, const QDate& from) {
    // The inner query groups by day and category over the whole range [from, end of month). Its
    // CASE columns count and sum only the groups on or after kMonth. The outer query adds those
    // groups up per category. For example, a row dated 2023-11-30 adds to iy and oy only, while
    // one dated 2023-12-05 adds to all five sums.
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto st = dm.GetDataSet(
            QStringLiteral("SELECT catid, sum(c), sum(i), sum(o), sum(iy), sum(oy) FROM (SELECT tdate, catid, "
                           "CASE WHEN tdate >= :m THEN count(*) ELSE 0 END AS c, "
                           "CASE WHEN tdate >= :m THEN sum(inflow) ELSE 0 END AS i, "
                           "CASE WHEN tdate >= :m THEN sum(outflow) ELSE 0 END AS o, sum(inflow) AS iy, "
                           "sum(outflow) AS oy FROM transactions WHERE tdate >= :f AND tdate < :t "
                           "GROUP BY tdate, catid) GROUP BY catid"),
            {{":m", kMonth}, {":f", from}, {":t", kMonth.addMonths(1)}});
        benchmark::DoNotOptimize(StepAll(*st));
    }
    Label(state);
}
// The year to date of December 2023 starts on 2023-01-01.
void BM_RefreshCategories_Floor(benchmark::State& state) { SummaryFloor(state, QDate(2023, 1, 1)); }
// The twelve months ending with December 2023 also start on 2023-01-01, so this floor runs the
// same query as the year-to-date floor.
void BM_RefreshCategoriesTwelveMonths_Floor(benchmark::State& state) { SummaryFloor(state, QDate(2023, 1, 1)); }

// The detail list of one category in the shown month (RefreshTransCat alone).
void BM_RefreshTransCat(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    dm.RefreshCategories();
    // Both this benchmark and its floor move the category cursor to the second row. Each then
    // lists the same category.
    dm.quCategories()->First();
    dm.quCategories()->Next(); // a real category, not the first (stale) key
    for (auto _ : state) {
        dm.RefreshTransCat();
        benchmark::DoNotOptimize(dm.quTransCat()->RecordCount());
    }
    Label(state);
}

void BM_RefreshTransCat_Floor(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    dm.RefreshCategories();
    dm.quCategories()->First();
    dm.quCategories()->Next();
    // The category id is read from that second row, so the floor lists the same category.
    const qint64 catid = dm.quCategories()->AsInteger(QStringLiteral("catid"));
    for (auto _ : state) {
        // In SQLite, the unary + on catid stops an index on catid from being used for that term.
        // The inner query is then driven by the date range, and the outer query fetches the
        // matching rows by tid.
        auto st = dm.GetDataSet(
            QStringLiteral("SELECT tid, tdate, notes, inflow, outflow FROM transactions WHERE tid IN (SELECT tid FROM "
                           "transactions WHERE +catid = :c AND tdate >= :f AND tdate < :t) ORDER BY tdate, tid"),
            {{":c", catid}, {":f", kMonth}, {":t", kMonth.addMonths(1)}});
        while (st->Step()) {
            benchmark::DoNotOptimize(st->Date(1));
            benchmark::DoNotOptimize(st->Text(2));
        }
    }
    Label(state);
}

// ---- actual and running totals ----
void BM_RefreshActualTotals(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        dm.RefreshActualTotals();
        benchmark::DoNotOptimize(dm.Period().RunningTotal);
    }
    Label(state);
}

void BM_RefreshActualTotals_Floor(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The month is grouped per day and category, and only the date of each group is decoded.
        auto st = dm.GetDataSet(QStringLiteral("SELECT tdate, catid, sum(inflow), sum(outflow) FROM transactions "
                                               "WHERE tdate >= :f AND tdate < :t GROUP BY tdate, catid"),
                                {{":f", kMonth}, {":t", kMonth.addMonths(1)}});
        while (st->Step())
            benchmark::DoNotOptimize(st->Date(0));
        // The running total is the plain sum of inflow minus outflow over every row before
        // 2024-01-01, so it reads the whole history.
        benchmark::DoNotOptimize(dm.GetOne(
            QStringLiteral("SELECT sum(inflow - outflow) FROM transactions WHERE tdate < :t"), QString(),
            {{":t", kMonth.addMonths(1)}}));
    }
    Label(state);
}

void BM_GetInitialRunningTotal(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(dm.GetInitialRunningTotal(kMonth));
    Label(state);
}

// The first call after a change: the month sums of the whole history are read again.
void BM_GetInitialRunningTotal_Refill(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Each iteration clears the cached month sums first, so GetInitialRunningTotal has to
        // rebuild them from the whole history.
        dm.DropMonthSums();
        benchmark::DoNotOptimize(dm.GetInitialRunningTotal(kMonth));
    }
    Label(state);
}

// The plain sum over the whole history that the month sums stand in for (through the index
// tdate_amounts, no table rows).
void BM_GetInitialRunningTotal_Floor(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(dm.GetOne(
            QStringLiteral("SELECT sum(inflow - outflow) FROM transactions WHERE tdate < :t"), QString(),
            {{":t", kMonth}}));
    Label(state);
}

// ---- expected totals of 200 schedules ----
void BM_GetExpectedTotals(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // These are output parameters and are reset on every iteration. Only the outflow is passed
        // to DoNotOptimize.
        double in = 0, out = 0;
        dm.GetExpectedTotals(kMonth, in, out);
        benchmark::DoNotOptimize(out);
    }
    Label(state);
}

void BM_GetExpectedTotals_Floor(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The floor reads all 200 schedule rows, decodes both dates and sums the outflow column.
        // It does no date arithmetic per schedule.
        auto st = dm.GetDataSet(QStringLiteral("SELECT tnext, tend, stype, inflow, outflow FROM schedule"));
        qint64 sum = 0;
        while (st->Step()) {
            benchmark::DoNotOptimize(st->Date(0));
            benchmark::DoNotOptimize(st->Date(1));
            sum += st->Int64(4);
        }
        benchmark::DoNotOptimize(sum);
    }
    Label(state);
}

// ---- 100k transactions in one batch into a fresh budget file ----
std::unique_ptr<Tdm> FreshBudget(const QTemporaryDir& dir) {
    auto dm = std::make_unique<Tdm>(nullptr, dir.filePath(QStringLiteral("q.ini")));
    const QString file = dir.filePath(QStringLiteral("fresh.qfdb"));
    // Any file left from an earlier run is removed before it is created again.
    QFile::remove(file);
    dm->CreateDataBaseFile(file);
    dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(file, QStringLiteral("fresh"))));
    dm->LoadDatabase();
    return dm;
}

std::vector<TTransaction> MakeTransactions(int count) {
    std::vector<TTransaction> list(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TTransaction& t = list[static_cast<size_t>(i)];
        // The dates cycle through 1500 days from 2020-01-01, so i and i + 1500 share a date.
        t.Date = QDate(2020, 1, 1).addDays(i % 1500);
        t.TransactionType = ttExpense;
        // The amounts run 0.00 to 49.99 and repeat every 5000 rows. For example, i = 12345 gives
        // 2345 / 100 = 23.45.
        t.AmountOut = (i % 5000) / 100.0;
        // The category ids cycle from 1 to 60. Notes and references are unique per row.
        t.Category = 1 + i % 60;
        t.Notes = QStringLiteral("bench note %1").arg(i);
        t.Reference = QStringLiteral("REF%1").arg(i);
    }
    return list;
}

void BM_AddTransactions100k(benchmark::State& state) {
    std::vector<TTransaction> items = MakeTransactions(100000);
    std::vector<TTransaction*> list;
    // The list points into items, which is built once before the loop and must outlive it.
    for (auto& t : items)
        list.push_back(&t);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        // A new temporary folder and budget file are made for each iteration, so every batch goes
        // into an empty file.
        auto dm = FreshBudget(dir);
        state.ResumeTiming();
        benchmark::DoNotOptimize(dm->AddTransactionsToDB(list));
    }
}

void BM_AddTransactions100k_Floor(benchmark::State& state) {
    std::vector<TTransaction> items = MakeTransactions(100000);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto dm = FreshBudget(dir);
        state.ResumeTiming();
        store::Database& db = dm->Connection();
        // All 100,000 inserts run inside one transaction, written by the single Commit after the
        // loop.
        store::TransactionGuard guard(db);
        // The statement is prepared once and rebound for every row.
        auto st = db.Prepare(QStringLiteral(
            "INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid, notes, reference, stamp) "
            "VALUES (:tdate, :inflow, :outflow, :catid, :typeid, :atid, :notes, :reference, :stamp)"));
        // One fixed stamp is used for all rows, so no time is formatted per row.
        const QString stamp = QStringLiteral("2024-01-01 10:00:00");
        for (const TTransaction& t : items) {
            st.Bind(":tdate", t.Date).BindMoney(":inflow", t.AmountIn).BindMoney(":outflow", t.AmountOut);
            st.Bind(":catid", t.Category).Bind(":typeid", t.TransactionType).Bind(":atid", t.AutoId);
            st.Bind(":notes", t.Notes).Bind(":reference", t.Reference).Bind(":stamp", stamp);
            st.Exec();
        }
        guard.Commit();
    }
}

// ---- CSV export of the month ----
void BM_ExportMonth(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    // The month is loaded once before timing, so each iteration measures only writing it out.
    dm.RefreshTransactions();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("month.csv"));
    for (auto _ : state)
        dm.ExportTransactionsToFile(out);
    Label(state);
}

void BM_ExportMonth_Floor(benchmark::State& state) {
    Tdm& dm = Budget(static_cast<int>(state.range(0)));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("floor.csv"));
    for (auto _ : state) {
        auto st = dm.GetDataSet(
            QStringLiteral("SELECT t.tdate, c.name, t.notes, t.inflow, t.outflow FROM transactions t "
                           "LEFT JOIN categories c ON c.catid = t.catid WHERE t.tdate >= :f AND t.tdate < :t "
                           "ORDER BY t.tdate, t.tid"),
            {{":f", kMonth}, {":t", kMonth.addMonths(1)}});
        QFile f(out);
        // The file is truncated on every iteration, so each pass writes one month, not a growing
        // file.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QByteArray bytes;
        // The whole CSV is built in memory, with each line ended by CRLF, and written in one call.
        // The two amount columns are read as integers and formatted by display::PlainAmount.
        while (st->Step())
            bytes += (st->Text(0) + u',' + st->Text(1) + u',' + st->Text(2) + u',' +
                      display::PlainAmount(st->Int64(3)) + u',' + display::PlainAmount(st->Int64(4)) +
                      QStringLiteral("\r\n"))
                         .toUtf8();
        f.write(bytes);
    }
    Label(state);
}

// ---- memory of a process that opened a file and shows a month ----
// Run it on its own (--benchmark_filter=BM_ShowMonthMemory/1000000) so that the peak is that of
// opening the file and showing one month, not of the benchmarks before it.
double StatusMb(const char* key) {
    // Reads the process's status file from /proc, which Linux provides. It returns 0 when the file
    // cannot be opened or no line starts with key.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<int>(qstrlen(key))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void BM_ShowMonthMemory(benchmark::State& state) {
    const QString file = bench::BudgetFileFor(bench::DataFolder(), static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh data module is opened inside the iteration, so the resident memory covers one
        // open of the file and one shown month.
        Tdm dm(nullptr, bench::DataFolder() + QStringLiteral("/bench-memory.ini"));
        dm.SetCurrentBudgetFile(dm.AppendBudgetFile(std::make_unique<TBudgetFile>(file, QStringLiteral("bench"))));
        dm.LoadDatabase();
        dm.LoadScheduleTypes();
        dm.LoadCategories();
        dm.UpdateMonth(kMonth);
        dm.RefreshTransactions();
        dm.RefreshCategories();
        dm.RefreshActualTotals();
        dm.RefreshExpectedTotals();
        benchmark::DoNotOptimize(dm.GetInitialRunningTotal(kMonth));
        // VmRSS is the resident size at this point, with the data module still open.
        state.counters["rss_mb"] = StatusMb("VmRSS:");
    }
    // VmHWM is the highest resident size the process has reached since it started.
    state.counters["peak_rss_mb"] = StatusMb("VmHWM:");
    Label(state);
}
// One iteration only, so the figures come from a single open.
BENCHMARK(BM_ShowMonthMemory)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Expands to the three file sizes and the millisecond unit, and is appended to each registration
// below.
#define SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_LoadMonth) SIZES;
BENCHMARK(BM_LoadMonth_Floor) SIZES;
BENCHMARK(BM_RefreshCategories) SIZES;
BENCHMARK(BM_RefreshCategories_Floor) SIZES;
BENCHMARK(BM_RefreshCategoriesTwelveMonths) SIZES;
BENCHMARK(BM_RefreshCategoriesTwelveMonths_Floor) SIZES;
BENCHMARK(BM_RefreshTransCat) SIZES;
BENCHMARK(BM_RefreshTransCat_Floor) SIZES;
BENCHMARK(BM_RefreshActualTotals) SIZES;
BENCHMARK(BM_RefreshActualTotals_Floor) SIZES;
BENCHMARK(BM_GetInitialRunningTotal) SIZES;
BENCHMARK(BM_GetInitialRunningTotal_Refill) SIZES;
BENCHMARK(BM_GetInitialRunningTotal_Floor) SIZES;
BENCHMARK(BM_GetExpectedTotals) SIZES;
BENCHMARK(BM_GetExpectedTotals_Floor) SIZES;
BENCHMARK(BM_ExportMonth) SIZES;
BENCHMARK(BM_ExportMonth_Floor) SIZES;
// No size argument is given: each of the three iterations inserts the fixed 100,000 rows into a
// new file.
BENCHMARK(BM_AddTransactions100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AddTransactions100k_Floor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // The application object exists for the whole run, before any data module is made.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
