// Totals and summaries: the category summary data sets, the report series, the actual, expected and
// running totals. Sums are done on the stored ten-thousandths, so they are exact.

#include "app/money.h"
#include "domain/data_module.h"
#include "domain/display_format.h"
#include "domain/sum_guard.h"

#include <map>
#include <optional>

namespace {

enum SummaryKind { skCategories = 0, skColor = 1, skReport = 2 };

// One row per category of the file plus one per category key used by a transaction in the range
// [from_date, to_date); the month columns count only the transactions from from_date1..3 on. The
// transactions are first summed per day and key, which the index tdate_amounts hands over in its own
// order without touching the table and without sorting; only those day sums (a few hundred per
// month, not every transaction) are then sorted into one group per key. Then the (small) category
// table is joined, and the all-zero category rows make sure every category has its row.
QString SummarySql(int kind) {
    const QString transType =
        kind == skReport ? QStringLiteral("CASE WHEN c.typeid = 2 THEN 1 ELSE 2 END") : QStringLiteral("c.typeid");
    const QString categoryType =
        kind == skReport ? QStringLiteral("CASE WHEN typeid = 2 THEN 10 ELSE 20 END") : QStringLiteral("typeid");
    const QString group = kind == skColor ? QString() : QStringLiteral("c.groupname, ");
    const QString categoryGroup = kind == skColor ? QString() : QStringLiteral("groupname, ");
    QString outerGroup;
    if (kind == skCategories)
        outerGroup = QStringLiteral("ifnull(max(a.groupname), '') AS groupname, ");
    else if (kind == skReport)
        outerGroup = QStringLiteral("max(a.groupname) AS groupname, ");
    return QStringLiteral("SELECT a.catid, max(a.ctypeid) AS ctypeid, ") + outerGroup +
           QStringLiteral(
               "max(a.name) AS name, max(a.backcolor) AS backcolor, sum(a.tcount) AS tcount, sum(a.inflow) AS inflow, "
               "sum(a.outflow) AS outflow, sum(a.inflowYTD) AS inflowYTD, sum(a.outflowYTD) AS outflowYTD, "
               "sum(a.ytdnet) AS YTDNet FROM ("
               "SELECT s.catid, ") +
           transType + QStringLiteral(" AS ctypeid, ") + group +
           QStringLiteral("c.name, c.backcolor, s.tcount, s.inflow, s.outflow, s.inflowYTD, s.outflowYTD, "
                          "(") +
           QString::fromLatin1(summary::kNetSignSql) +
           QStringLiteral(
               ") * (s.inflowYTD - s.outflowYTD) AS ytdnet "
               "FROM (SELECT catid, sum(tcount) AS tcount, sum(inflow) AS inflow, sum(outflow) AS outflow, "
               "sum(inflowYTD) AS inflowYTD, sum(outflowYTD) AS outflowYTD FROM ("
               "SELECT tdate, catid, CASE WHEN tdate >= :from_date1 THEN count(*) ELSE 0 END AS tcount, "
               "CASE WHEN tdate >= :from_date2 THEN sum(inflow) ELSE 0 END AS inflow, "
               "CASE WHEN tdate >= :from_date3 THEN sum(outflow) ELSE 0 END AS outflow, "
               "sum(inflow) AS inflowYTD, sum(outflow) AS outflowYTD FROM transactions "
               "WHERE tdate >= :from_date AND tdate < :to_date GROUP BY tdate, catid) "
               "GROUP BY catid) s "
               "LEFT JOIN categories c ON c.catid = s.catid "
               "UNION ALL SELECT catid, ") +
           categoryType + QStringLiteral(" AS ctypeid, ") + categoryGroup +
           QStringLiteral("name, backcolor, 0, 0, 0, 0, 0, 0 FROM categories) a GROUP BY a.catid") +
           (kind == skColor ? QStringLiteral(" ORDER BY backcolor, a.catid") : QStringLiteral(" ORDER BY a.catid"));
}

// The first seven bytes of a stored date ("YYYY-MM"), compared as the engine compares texts (bytes
// of UTF-8). Whatever the text, it sorts before a date of a later month exactly when this prefix
// sorts before that month's "YYYY-MM". A stored number sorts before every text, so it gets the empty
// key, which sorts first too. NULL (never before any date) and blobs (after every text) get none.
std::optional<QByteArray> MonthKey(const QVariant& storedDate) {
    switch (storedDate.typeId()) {
    case QMetaType::QString:
        return storedDate.toString().toUtf8().left(7);
    case QMetaType::LongLong:
    case QMetaType::Double:
        return QByteArray();
    default:
        return std::nullopt;
    }
}

const QString kMonthNumber =
    QStringLiteral("(CAST(substr(tdate, 1, 4) AS INTEGER) * 12 + CAST(substr(tdate, 6, 2) AS INTEGER) - 1)");

} // namespace

std::unique_ptr<TQueryTable> Tdm::CreateSummaryDataSet(int kind) {
    const QString amount = display::AmountFormat();
    QList<TFieldDef> fields{
        {QStringLiteral("catid"), TFieldKind::Integer, 0, false},
        {QStringLiteral("ctypeid"), TFieldKind::Integer, 0, true, FTexts.Type},
    };
    if (kind != skColor)
        fields << TFieldDef{QStringLiteral("groupname"), TFieldKind::Text, 31, true, FTexts.Group};
    fields << TFieldDef{QStringLiteral("name"), TFieldKind::Text, 31, true, FTexts.Category, 50}
           << TFieldDef{QStringLiteral("backcolor"), TFieldKind::Text, 31, false}
           << TFieldDef{QStringLiteral("tcount"), TFieldKind::Integer, 0, true, FTexts.Count, 0, display::CountFormat()}
           << TFieldDef{QStringLiteral("inflow"), TFieldKind::Money, 0, true, FTexts.In, 0, amount}
           << TFieldDef{QStringLiteral("outflow"), TFieldKind::Money, 0, true, FTexts.Out, 0, amount}
           << TFieldDef{QStringLiteral("inflowYTD"), TFieldKind::Money, 0, true, FTexts.YTDIn, 0, amount, 100}
           << TFieldDef{QStringLiteral("outflowYTD"), TFieldKind::Money, 0, true, FTexts.YTDOut, 0, amount, 100}
           << TFieldDef{QStringLiteral("YTDNet"), TFieldKind::Money, 0, true, FTexts.YTDNet, 0, amount, 100};
    auto table = std::make_unique<TQueryTable>(SummarySql(kind), fields);
    table->SetDisplayText(QStringLiteral("ctypeid"), [this, kind](const TMemoryTable& t, int row) {
        const QVariant v = t.DataValue(row, QStringLiteral("ctypeid"));
        if (v.isNull())
            return QString();
        return kind == skReport ? GetCTypeIdNameInReport(static_cast<int>(v.toLongLong()))
                                : GetCTypeIdName(static_cast<int>(v.toLongLong()));
    });
    return table;
}

std::unique_ptr<TQueryTable> Tdm::CreateTransCatDataSet() {
    const QString amount = display::AmountFormat();
    auto table = std::make_unique<TQueryTable>(
        // The keys are picked from the index tdate_amounts, which holds both the date and the category,
        // so only the category's own rows are read. Left to itself the engine would walk the catid
        // index through every year of that category, or read every row of the months to test catid;
        // the unary + keeps it off the catid index.
        QStringLiteral("SELECT tid, tdate, notes, inflow, outflow, atid, catid, typeid, reference FROM transactions "
                       "WHERE tid IN (SELECT tid FROM transactions WHERE +catid = :catid AND tdate >= :from_date "
                       "AND tdate < :to_date) ORDER BY tdate, tid"),
        QList<TFieldDef>{
            {QStringLiteral("tid"), TFieldKind::Integer, 0, false},
            {QStringLiteral("tdate"), TFieldKind::Date, 0, true, FTexts.Date, 10},
            {QStringLiteral("notes"), TFieldKind::Text, 200, true, FTexts.Notes, 20},
            {QStringLiteral("inflow"), TFieldKind::Money, 0, true, FTexts.In, 10, amount},
            {QStringLiteral("outflow"), TFieldKind::Money, 0, true, FTexts.Out, 10, amount},
            {QStringLiteral("atid"), TFieldKind::Integer, 0, false},
            {QStringLiteral("catid"), TFieldKind::Integer, 0, false},
            {QStringLiteral("typeid"), TFieldKind::Integer, 0, false},
            {QStringLiteral("reference"), TFieldKind::Text, 63, false},
        });
    table->SetParam(":catid", qint64(-1));
    return table;
}

// Both series sum per day first (in the order of the index tdate_amounts, no sort, no table rows)
// and only then per month, so the month grouping sorts a few thousand day sums instead of every
// transaction of the range.
std::unique_ptr<TQueryTable> Tdm::CreateMonthSeriesDataSet(bool runningTotals) {
    if (runningTotals)
        return std::make_unique<TQueryTable>(
            QStringLiteral("SELECT ") + kMonthNumber +
                QStringLiteral(" AS ym, sum(inflow) AS inflow, sum(outflow) AS outflow FROM ("
                               "SELECT tdate, sum(inflow) AS inflow, sum(outflow) AS outflow FROM transactions "
                               "WHERE tdate >= :from_date AND tdate < :to_date GROUP BY tdate) GROUP BY ym"),
            QList<TFieldDef>{{QStringLiteral("ym"), TFieldKind::Integer},
                             {QStringLiteral("inflow"), TFieldKind::Money, 0, true, QString(), 0,
                              display::AmountFormat()},
                             {QStringLiteral("outflow"), TFieldKind::Money, 0, true, QString(), 0,
                              display::AmountFormat()}});
    return std::make_unique<TQueryTable>(
        QStringLiteral("SELECT ") + kMonthNumber +
            QStringLiteral(" AS ym, sum(amount) AS amount FROM (SELECT tdate, sum(inflow - outflow) AS amount "
                           "FROM transactions WHERE +catid = :catid AND tdate >= :from_date AND tdate < :to_date "
                           "GROUP BY tdate) GROUP BY ym"),
        QList<TFieldDef>{{QStringLiteral("ym"), TFieldKind::Integer},
                         {QStringLiteral("amount"), TFieldKind::Money, 0, true, QString(), 0,
                          display::AmountFormat()}});
}

std::unique_ptr<TQueryTable> Tdm::CreateInitialRunningDataSet() {
    return std::make_unique<TQueryTable>(
        QStringLiteral("SELECT sum(inflow - outflow) AS amount FROM transactions WHERE tdate < :from_date"),
        QList<TFieldDef>{{QStringLiteral("amount"), TFieldKind::Money}});
}

QDate Tdm::ShownMonthsStart() const {
    return FPeriod.FromDate.isValid() ? QDate(FPeriod.FromDate.year(), FPeriod.FromDate.month(), 1) : QDate();
}

QDate Tdm::ShownMonthsEnd() const {
    if (!FPeriod.ToDate.isValid())
        return QDate();
    const QDate last = FPeriod.ToDate.addDays(-1);
    return QDate(last.year(), last.month(), 1).addMonths(1);
}

bool Tdm::RefreshParameter(TQueryTable& D, const QByteArray& ParamName, const QVariant& ParamValue) {
    return D.SetParam(ParamName, ParamValue);
}

void Tdm::RefreshCategories(int catid) {
    if (!CheckConnection())
        return;
    const QDate first = ShownMonthsStart();
    const QDate next = ShownMonthsEnd();
    const QDate yearStart(FPeriod.FromDate.year(), 1, 1);
    const QDate before = first.addDays(-365);
    const QDate twelveStart = QDate(before.year(), before.month(), 1).addMonths(1);
    for (TQueryTable* D : {FReports.quCategories.get(), FReports.quCategoriesColor.get(),
                           FReports.quMonthlyReport.get(), FReports.quLast12MonthsReport.get()}) {
        RefreshParameter(*D, ":from_date", D == FReports.quLast12MonthsReport.get() ? twelveStart : yearStart);
        RefreshParameter(*D, ":from_date1", first);
        RefreshParameter(*D, ":from_date2", first);
        RefreshParameter(*D, ":from_date3", first);
        RefreshParameter(*D, ":to_date", next);
    }
    TQueryTable& Q = *FReports.quCategories;
    Q.BeginUpdate();
    const bool wasFiltered = Q.Filtered();
    try {
        Q.SetFiltered(false);
        if (Q.Active() && catid < 0 && Q.CurrentRow() >= 0)
            catid = static_cast<int>(Q.AsInteger(QStringLiteral("catid")));
        Q.Open(*dbConnection);
        Q.SetFiltered(wasFiltered);
    } catch (...) {
        Q.SetFiltered(wasFiltered);
        Q.EndUpdate();
        throw;
    }
    Q.EndUpdate();
    LocateCategory(catid);
    RefreshParameter(*FReports.quTransCat, ":from_date", first);
    RefreshParameter(*FReports.quTransCat, ":to_date", next);
    RefreshTransCat(0);
}

void Tdm::RefreshTransCat(int tid) {
    if (!CheckConnection())
        return;
    const QVariant catid = FReports.quCategories->FieldValue(QStringLiteral("catid"));
    RefreshParameter(*FReports.quTransCat, ":catid", catid.isNull() ? QVariant(qint64(-1)) : catid);
    FReports.quTransCat->Open(*dbConnection);
    if (tid > 0)
        FReports.quTransCat->Locate(QStringLiteral("tid"), tid);
}

void Tdm::RefreshActualTotals() {
    if (!CheckConnection())
        return;
    FPeriod.TotalIn = FPeriod.TotalOut = FPeriod.NetIncome = 0;
    FPeriod.DailyTotals.Clear();
    struct DaySums {
        qint64 income = 0, expense = 0, refund = 0;
    };
    std::vector<std::pair<int, DaySums>> days; // in the order the days first appear
    qint64 totalIn = 0, totalOut = 0;
    auto st = GetDataSet(
        QStringLiteral("SELECT tdate, catid, sum(inflow) AS inflow, sum(outflow) AS outflow FROM transactions "
                       "WHERE tdate >= :from_date AND tdate < :to_date GROUP BY tdate, catid"),
        {{":from_date", ShownMonthsStart()}, {":to_date", ShownMonthsEnd()}});
    // Every sum goes through AddUnits: a total that does not fit is an error, never a wrapped number.
    while (sums::Guard([&] { return st->Step(); })) {
        const int day = st->Date(0).day();
        const qint64 in = sums::UnitsFromValue(st->Value(2));
        const qint64 out = sums::UnitsFromValue(st->Value(3));
        auto it = std::find_if(days.begin(), days.end(), [day](const auto& d) { return d.first == day; });
        if (it == days.end()) {
            days.emplace_back(day, DaySums());
            it = days.end() - 1;
        }
        const TCategoryRef c = GetCategoryById(0, st->Int(1));
        if (c && c->CategoryType == ctIncomeCategory) {
            it->second.income = money::AddUnits(it->second.income, in);
        } else {
            it->second.expense = money::AddUnits(it->second.expense, out);
            it->second.refund = money::AddUnits(it->second.refund, in);
        }
        totalIn = money::AddUnits(totalIn, in);
        totalOut = money::AddUnits(totalOut, out);
    }
    for (const auto& [day, sums] : days) {
        TDailyTotal& d = FPeriod.DailyTotals.Add(day);
        d.Income = money::FromUnits(sums.income);
        d.Expense = money::FromUnits(sums.expense);
        d.Refund = money::FromUnits(sums.refund);
    }
    FPeriod.TotalIn = money::FromUnits(totalIn);
    FPeriod.TotalOut = money::FromUnits(totalOut);
    FPeriod.NetIncome = money::FromUnits(money::SubtractUnits(totalIn, totalOut));
    FPeriod.RunningTotal = money::FromUnits(NetBefore(ShownMonthsEnd()));
}

void Tdm::RefreshExpectedTotals() {
    GetExpectedTotals(FPeriod.FromDate, FPeriod.ExpectedIn, FPeriod.ExpectedOut);
}

bool Tdm::GetExpectedTotals(const QDate& aDate, double& ExpectedInResult, double& ExpectedOutResult) {
    if (!CheckConnection() || !aDate.isValid())
        return true;
    std::unique_ptr<store::Statement> st;
    try {
        st = GetDataSet(QStringLiteral("SELECT tnext, tend, stype, inflow, outflow FROM schedule WHERE stype <> 6"));
    } catch (const store::DbError&) {
        return true;
    }
    const QDate monthStart(aDate.year(), aDate.month(), 1);
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    qint64 in = 0, out = 0;
    while (st->Step()) {
        QDate occ = ScheduleDate(st->Date(0));
        const QDate end = ScheduleDate(st->Date(1));
        const int code = st->Int(2);
        const qint64 inflow = st->Int64(3);
        const qint64 outflow = st->Int64(4);
        while (occ.isValid()) {
            if (occ > monthEnd || (end.isValid() && occ > end))
                break;
            if (occ >= monthStart) {
                in = money::AddUnits(in, inflow);
                out = money::AddUnits(out, outflow);
            }
            const QDate next = GetNextScheduleDate(occ, code);
            if (!next.isValid() || occ >= next || (end.isValid() && occ >= end))
                break;
            occ = next;
        }
    }
    ExpectedInResult = money::FromUnits(in);
    ExpectedOutResult = money::FromUnits(out);
    return true;
}

// The balance before a date comes from the month sums rather than FReports.quInitialRunning, whose query
// reads the whole history on every call; the data set keeps its parameter for anyone who opens it.
double Tdm::GetInitialRunningTotal(const QDate& fromDate) {
    if (!CheckConnection())
        return 0;
    RefreshParameter(*FReports.quInitialRunning, ":from_date", fromDate);
    return money::FromUnits(NetBefore(fromDate));
}

void Tdm::FillMonthSums() {
    FMonthSums.clear();
    FMonthSumsStamp.reset();
    // Read the counters first: a commit by another process that lands during the fill then shows
    // as a change at the next look, never the other way round.
    const store::ChangeCounters stamp = dbConnection->Changes();
    // Grouped by the stored value in the order of the index tdate_amounts (no sort, no table rows);
    // the days fold into months here. Only the net is kept: the balance needs nothing else, and a row
    // missing one amount adds nothing to sum(inflow - outflow), as in the plain sum. Every further
    // aggregate or column function here costs on each of the rows, not on each day.
    auto st = GetDataSet(
        QStringLiteral("SELECT tdate, sum(inflow - outflow) FROM transactions GROUP BY tdate"));
    while (sums::Guard([&] { return st->Step(); }))
        if (const std::optional<QByteArray> key = MonthKey(st->Value(0))) {
            qint64& month = FMonthSums[*key];
            month = money::AddUnits(month, sums::UnitsFromValue(st->Value(1)));
        }
    FMonthSumsStamp = stamp;
}

void Tdm::DropMonthSums() {
    FMonthSums.clear();
    FMonthSumsStamp.reset();
}

qint64 Tdm::NetBefore(const QDate& date) {
    if (!CheckConnection() || !date.isValid())
        return 0;
    const QString bound = date.toString(Qt::ISODate);
    // Inside an open SQL transaction what we read may yet be rolled back, which no counter would
    // tell; a date that is not written as YYYY-MM-DD has no month to split at. Both ask the file.
    if (dbConnection->InTransaction() || bound.size() != 10)
        return sums::UnitsFromValue(sums::Guard([&] {
            return GetOne(QStringLiteral("SELECT sum(inflow - outflow) FROM transactions WHERE tdate < :date"),
                          QString(), {{":date", date}});
        }));
    if (!FMonthSumsStamp || !(*FMonthSumsStamp == dbConnection->Changes())) {
        try {
            FillMonthSums();
        } catch (...) {
            DropMonthSums(); // half-filled sums are no sums
            throw;
        }
    }
    // Every stored text before the month of date sorts before date; the texts from "YYYY-MM" up to
    // date itself (the days of its own month before it) come straight from the index.
    const QString month = bound.left(7);
    const QByteArray monthKey = month.toUtf8();
    qint64 net = 0;
    for (auto it = FMonthSums.cbegin(); it != FMonthSums.cend() && it->first < monthKey; ++it)
        net = money::AddUnits(net, it->second);
    return money::AddUnits(net, sums::UnitsFromValue(sums::Guard([&] {
                               return GetOne(QStringLiteral("SELECT sum(inflow - outflow) FROM transactions WHERE "
                                                            "tdate >= :month AND tdate < :date"),
                                             QString(), {{":month", month}, {":date", date}});
                           })));
}

QString Tdm::GetCTypeIdNameInReport(int ctypeid) const {
    if (ctypeid == 10)
        return FTexts.Income;
    if (ctypeid == 20)
        return FTexts.Expense;
    return QString();
}

void Tdm::OpenReportDataSet(TQueryTable& D) {
    if (!CheckConnection())
        return;
    D.Open(*dbConnection);
    if (&D == FReports.quCategoriesReport.get() || &D == FReports.quRunTotalReport.get())
        D.SortByFields(QStringLiteral("ym"));
}
