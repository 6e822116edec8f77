// Schedules: the recurring transactions, their next dates and the occurrences they produce.

#include "app/money.h"
#include "app/utilities.h"
#include "domain/data_module.h"
#include "domain/display_format.h"

#include <optional>
#include <stdexcept>

namespace {

// Schedule type code at each position of the type list.
constexpr int kScheduleCodes[15] = {6, 0, 1, 2, 3, 12, 11, 4, 13, 14, 5, 7, 8, 9, 10};
// Code 6 sits at position 0 of the type list. Schedules with this code produce no occurrences and
// show no next date.
constexpr int kRandomSchedule = 6;
// The most occurrences one schedule produces in a single run.
constexpr int kMaxOccurrences = 1000;

// The left join keeps schedules whose category is missing; for those, c.name is NULL. The column
// positions are the ones LoadScheduleRows reads.
const QString kScheduleSql = QStringLiteral(
    "SELECT s.atid, s.tnext, s.tend, s.stype, s.inflow, s.outflow, s.catid, s.typeid, s.notes, s.hold, c.name "
    "FROM schedule s LEFT JOIN categories c ON c.catid = s.catid ORDER BY s.atid");

} // namespace

// Builds the in-memory schedule table. The order of its columns is the index order of the value
// vector in LoadScheduleRows: 0 atid, 1 typeid, … 10 hold. The display callbacks turn codes into
// names and hide dates that do not apply.
std::unique_ptr<TMemoryTable> Tdm::CreateScheduleTable() {
    const QString amount = display::AmountFormat();
    auto table = std::make_unique<TMemoryTable>(QList<TFieldDef>{
        {QStringLiteral("atid"), TFieldKind::Integer, 0, false},
        {QStringLiteral("typeid"), TFieldKind::Integer, 0, true, FTexts.Type},
        {QStringLiteral("name"), TFieldKind::Text, 31, true, FTexts.Category, 15},
        {QStringLiteral("stype"), TFieldKind::Integer, 0, true, FTexts.Schedule},
        {QStringLiteral("tnext"), TFieldKind::Date, 0, true, FTexts.NextDate, 10},
        {QStringLiteral("tend"), TFieldKind::Date, 0, true, FTexts.EndDate, 10},
        {QStringLiteral("notes"), TFieldKind::Text, 200, true, FTexts.Notes, 15},
        {QStringLiteral("inflow"), TFieldKind::Money, 0, true, FTexts.In, 10, amount},
        {QStringLiteral("outflow"), TFieldKind::Money, 0, true, FTexts.Out, 10, amount},
        {QStringLiteral("catid"), TFieldKind::Integer, 0, false},
        {QStringLiteral("hold"), TFieldKind::Integer, 0, true, FTexts.Hold},
    });
    table->SetDisplayText(QStringLiteral("typeid"), [this](const TMemoryTable& t, int row) {
        return GetCTypeIdName(static_cast<int>(t.DataValue(row, QStringLiteral("typeid")).toLongLong()));
    });
    table->SetDisplayText(QStringLiteral("stype"), [this](const TMemoryTable& t, int row) {
        const QVariant v = t.DataValue(row, QStringLiteral("stype"));
        const int code = static_cast<int>(v.toLongLong());
        // Shows nothing for a null or negative code, or for a row without a positive atid.
        if (v.isNull() || code < 0 || t.DataValue(row, QStringLiteral("atid")).toLongLong() <= 0)
            return QString();
        const int index = GetScheduleIndexById(code);
        // A code that is not in the code table shows as FTexts.TypeNumber followed by the number,
        // for example with 99.
        return index >= 0 ? GetScheduleNameByIndex(index) : FTexts.TypeNumber + QString::number(code);
    });
    table->SetDisplayText(QStringLiteral("tnext"), [](const TMemoryTable& t, int row) {
        const QDate next = t.DataValue(row, QStringLiteral("tnext")).toDate();
        const QDate end = t.DataValue(row, QStringLiteral("tend")).toDate();
        // The next date is hidden for random schedules, and for schedules whose end date lies
        // before their next date.
        if (t.DataValue(row, QStringLiteral("stype")).toLongLong() == kRandomSchedule || (end.isValid() && end < next))
            return QString();
        return display::ShortDate(next);
    });
    table->SetDisplayText(QStringLiteral("hold"), [this](const TMemoryTable& t, int row) {
        return t.DataValue(row, QStringLiteral("hold")).toLongLong() > 0 ? FTexts.HoldMark : QString();
    });
    return table;
}

void Tdm::LoadScheduleTypes() {
    FSchedules.ScheduleTypes.clear();
    for (const QString& name : FTexts.ScheduleTypeNames)
        FSchedules.ScheduleTypes << name;
}

// Maps a list position to a stored code: index 4 gives kScheduleCodes[4] = 3. Index 0, and
// anything outside 1..14, gives the random code 6, which is also the code at position 0.
int Tdm::GetScheduleIdByIndex(int Index) {
    if (Index < 1 || Index > 14)
        return kRandomSchedule;
    return kScheduleCodes[Index];
}

// The reverse search: code 12 gives index 5, and an unknown code gives -1.
int Tdm::GetScheduleIndexById(int id) {
    for (int i = 0; i < 15; ++i)
        if (kScheduleCodes[i] == id)
            return i;
    return -1;
}

// Uses the loaded names when the list is long enough, and otherwise the built-in text for that
// position.
QString Tdm::GetScheduleNameByIndex(int Index) const {
    if (Index < 0 || Index >= 15)
        return QString();
    return Index < FSchedules.ScheduleTypes.size() ? FSchedules.ScheduleTypes.at(Index)
                                                   : FTexts.ScheduleTypeNames[Index];
}

// An unknown code shows as "#" followed by the code.
QString Tdm::GetScheduleNameById(int Id) const {
    const int index = GetScheduleIndexById(Id);
    return index < 0 ? QStringLiteral("#") + QString::number(Id) : GetScheduleNameByIndex(index);
}

// Codes 0, 1, 2, 12, 11, 13 and 14 step by 1, 7, 14, 21, 28, 35 and 42 days. Codes 4, 7, 8, 9, 10
// and 5 step by 1, 2, 3, 4, 6 and 12 months. Code 3 steps by half a month. Any other code, 6
// included, gives an invalid date, which makes the caller stop.
QDate Tdm::GetNextScheduleDate(const QDate& date1, int ScheduleType) {
    const QDate d = date1;
    if (!d.isValid())
        return QDate();
    switch (ScheduleType) {
    case 0:
        return d.addDays(1);
    case 1:
        return d.addDays(7);
    case 2:
        return d.addDays(14);
    case 12:
        return d.addDays(21);
    case 11:
        return d.addDays(28);
    case 13:
        return d.addDays(35);
    case 14:
        return d.addDays(42);
    case 4:
        return AddMonths(1, d);
    case 7:
        return AddMonths(2, d);
    case 8:
        return AddMonths(3, d);
    case 9:
        return AddMonths(4, d);
    case 10:
        return AddMonths(6, d);
    case 5:
        return AddMonths(12, d);
    case 3: {
        const int n = d.daysInMonth();
        // h is half the length of the month, rounded down. In a 31-day month h is 15: day 10 goes
        // to day 25, and day 20 goes to day max(1, 15 − 11) = 4 of the next month. In a 30-day
        // month day 30 goes to day 15 of the next month.
        const int h = n / 2;
        if (d.day() <= h)
            return QDate(d.year(), d.month(), d.day() + h);
        // Moving from the 1st of the month means addMonths never has to cut a day. The day that
        // results is at most h, which is at most 15, so it exists in every month.
        const QDate next = QDate(d.year(), d.month(), 1).addMonths(1);
        return QDate(next.year(), next.month(), std::max(1, h - (n - d.day())));
    }
    default:
        return QDate();
    }
}

// aScheduleType is a position in the type list and is turned into a code. The amount goes to
// AmountIn for income and refunds and to AmountOut for everything else, and the other side is set
// to 0.
void Tdm::AssignSchedule(TSchedule& t, const QDate& aDate, const QDate& anEndDate, int aType, int aScheduleType,
                         int aCategoryIndex, double anAmount, const QString& aNotes, bool aHold) {
    t.Date = aDate;
    t.EndDate = anEndDate;
    t.TransactionType = aType;
    t.ScheduleType = GetScheduleIdByIndex(aScheduleType);
    t.Category = GetCategoryId(aType, aCategoryIndex);
    t.AmountIn = 0;
    t.AmountOut = 0;
    if (aType == ttIncome || aType == ttRefund)
        t.AmountIn = anAmount;
    else
        t.AmountOut = anAmount;
    t.Notes = aNotes;
    t.Hold = aHold;
}

bool Tdm::FillScheduleDataset(const TSchedule& t, store::TUpdatableRow* d) {
    if (!FillBaseTransactionDataset(t, d, false))
        return false;
    d->SetField(QStringLiteral("stype"), t.ScheduleType);
    d->SetField(QStringLiteral("hold"), t.Hold ? 1 : 0);
    // An invalid end date is stored as NULL.
    d->SetField(QStringLiteral("tend"), t.EndDate.isValid() ? QVariant(t.EndDate) : QVariant());
    return true;
}

bool Tdm::FillSchedule(TBaseTransaction& t, const TMemoryTable* d) {
    // With no table given, the current row of the schedule table is read. The schedule-only fields
    // are filled only when t really is a TSchedule.
    if (!d)
        d = FSchedules.tmSchedule.get();
    if (!FillBaseTransaction(t, d))
        return false;
    if (auto* s = dynamic_cast<TSchedule*>(&t)) {
        s->ScheduleType = static_cast<qint32>(d->AsInteger(QStringLiteral("stype")));
        s->Hold = d->AsInteger(QStringLiteral("hold")) > 0;
        s->EndDate = d->AsDate(QStringLiteral("tend"));
    }
    return true;
}

// A schedule copied from a transaction has no end date, is not on hold and has the random code.
// Processing therefore produces nothing from it until a type is chosen.
void Tdm::FillScheduleFromTransaction(const TBaseTransaction& t, TSchedule& s) {
    s.Date = t.Date;
    s.TransactionType = t.TransactionType;
    s.AmountIn = t.AmountIn;
    s.AmountOut = t.AmountOut;
    s.Category = t.Category;
    s.Notes = t.Notes;
    s.EndDate = QDate();
    s.Hold = false;
    s.ScheduleType = kRandomSchedule;
}

void Tdm::FillTransactionFromSchedule(const TSchedule& s, TTransaction& t) {
    t.Date = s.Date;
    t.TransactionType = s.TransactionType;
    t.AmountIn = s.AmountIn;
    t.AmountOut = s.AmountOut;
    t.Category = s.Category;
    t.Notes = s.Notes;
    // AutoId links the new transaction to the schedule it came from.
    t.AutoId = s.Id;
}

int Tdm::AddScheduleToDB(TSchedule& t) {
    if (!CheckConnection())
        return 0;
    CheckAmountRange(t);
    auto row = GetOneForUpdate(QStringLiteral("schedule"), QStringLiteral("atid"), 0);
    row->Append();
    FillScheduleDataset(t, row.get());
    // Post returns the id the new row was given, and it is written back into t.Id.
    t.Id = static_cast<qint32>(row->Post());
    FDirty = true;
    return t.Id;
}

void Tdm::UpdateScheduleInDB(TSchedule& t) {
    // Schedules that were never stored (Id of 0 or less) and ids that are not found are left
    // untouched.
    if (!CheckConnection() || t.Id <= 0)
        return;
    CheckAmountRange(t);
    auto row = GetOneForUpdate(QStringLiteral("schedule"), QStringLiteral("atid"), t.Id);
    if (!row->Found())
        return;
    FillScheduleDataset(t, row.get());
    row->Post();
    FDirty = true;
}

void Tdm::DeleteSchedule(int atId) {
    if (!CheckConnection())
        return;
    ExecuteSql(QStringLiteral("DELETE FROM schedule WHERE atid = :atid"), {{":atid", atId}});
    FDirty = true;
}

bool Tdm::CheckExistingRecurringTransactions(int catid) {
    // True when any schedule uses the category.
    return GetOne(QStringLiteral("SELECT count(*) AS count1 FROM schedule WHERE catid = :catid"), QString(),
                  {{":catid", catid}})
               .toLongLong() > 0;
}

// Reads every schedule row into D (already emptied, updates suspended by the caller).
void Tdm::LoadScheduleRows(TMemoryTable& D, bool lookupNames) {
    auto st = GetDataSet(kScheduleSql);
    if (!st)
        return;
    while (st->Step()) {
        const int code = st->Int(3);
        // NULL, the zero date and unreadable text all mean "no next date": the schedule proposes
        // nothing until the user sets one (a made-up date would make a new transaction at every
        // approval, since nothing moves a NULL on).
        const QDate next = ScheduleDate(st->Date(1));
        const QDate end = ScheduleDate(st->Date(2));
        // The value order must match the columns of CreateScheduleTable.
        QVector<QVariant> v(11);
        v[0] = st->Int64(0);
        v[1] = st->IsNull(7) ? QVariant() : QVariant(st->Int64(7));
        // Category names are filled only when they will be displayed.
        v[2] = lookupNames ? st->Text(10) : QString();
        v[3] = st->IsNull(3) ? QVariant() : QVariant(qint64(code));
        v[4] = next.isValid() ? QVariant(next) : QVariant();
        // Random schedules keep no end date in the table.
        v[5] = end.isValid() && code != kRandomSchedule ? QVariant(end) : QVariant();
        v[6] = st->Text(8);
        v[7] = st->Int64(4);
        v[8] = st->Int64(5);
        v[9] = st->IsNull(6) ? QVariant() : QVariant(st->Int64(6));
        v[10] = st->Int64(9);
        D.AppendRow(v);
    }
}

void Tdm::LoadrecurringToMemoryTable(int atid) {
    TMemoryTable& T = *FSchedules.tmSchedule;
    // Reading the schedules changes nothing in the budget file, so it leaves FDirty alone: a run that
    // only looks ends without a backup copy pushing an older one out of the history.
    T.Reload(
        QStringLiteral("atid"), atid, [&] { LoadScheduleRows(T, true); }, [this] { SortMemoryDatasetRecurringLast(); });
}

// The argument is ignored: the whole table is always reloaded.
void Tdm::RefreshRecurring(int) {
    if (CheckConnection())
        LoadrecurringToMemoryTable(0);
}

void Tdm::SortMemoryDatasetRecurring(const QString& fieldname, bool sortorder) {
    // The field and direction are remembered so that each reload can apply them again. An empty
    // field name is remembered but causes no sort.
    FSchedules.SortMemoryDatasetRecurringBy = fieldname;
    FSchedules.SortMemoryDatasetRecurringOrder = sortorder;
    if (!fieldname.isEmpty())
        FSchedules.tmSchedule->SortBy(fieldname, sortorder);
}

void Tdm::SortMemoryDatasetRecurringLast() {
    SortMemoryDatasetRecurring(FSchedules.SortMemoryDatasetRecurringBy, FSchedules.SortMemoryDatasetRecurringOrder);
}

int Tdm::getScheduleCount() const {
    return FSchedules.tmSchedule->RecordCount();
}

// Counts the rows whose hold is above 0, that have a next date no later than today, whose end date
// (if any) is not before that next date, and that are not random.
int Tdm::getDueScheduleCount() {
    if (!CheckConnection())
        return 0;
    const TMemoryTable& T = *FSchedules.tmSchedule;
    const QDate today = Today();
    int count = 0;
    for (int row = 0; row < T.RecordCount(); ++row) {
        const QDate next = T.Value(row, QStringLiteral("tnext")).toDate();
        const QDate end = T.Value(row, QStringLiteral("tend")).toDate();
        if (T.Value(row, QStringLiteral("hold")).toLongLong() > 0 && next.isValid() && next <= today &&
            (!end.isValid() || end >= next) && T.Value(row, QStringLiteral("stype")).toLongLong() != kRandomSchedule)
            ++count;
    }
    return count;
}

// Catches up one schedule, found by atid unless it is already the current row. Random and held
// schedules give 0. Starting from the next date, it makes one occurrence per step while the date
// is not after today and not after the end date, up to 1000 occurrences. With TryOnly set, each
// proposed transaction goes to ViewCallback; otherwise each one is stored and the next date is
// advanced in the database and in D. Example: code 1 with a next date 10 days ago gives
// occurrences 10 and 3 days ago; the next date is then 4 days ahead, so the count is 2.
int Tdm::ProcessScheduleItem(TMemoryTable& D, int atid, bool TryOnly, const TScheduleItemCallback& ViewCallback) {
    if (D.CurrentRow() < 0 || D.AsInteger(QStringLiteral("atid")) != atid)
        if (!D.Locate(QStringLiteral("atid"), atid))
            return 0;
    const int code = static_cast<int>(D.AsInteger(QStringLiteral("stype")));
    if (code == kRandomSchedule || D.AsInteger(QStringLiteral("hold")) != 0)
        return 0;
    QDate cur = ScheduleDate(D.AsDate(QStringLiteral("tnext")));
    const QDate end = ScheduleDate(D.AsDate(QStringLiteral("tend")));
    const QDate today = Today();
    const double inflow = D.AsMoney(QStringLiteral("inflow"));
    const double outflow = D.AsMoney(QStringLiteral("outflow"));
    const int catid = static_cast<int>(D.AsInteger(QStringLiteral("catid")));
    const int typeId = static_cast<int>(D.AsInteger(QStringLiteral("typeid")));
    const QString notes = D.AsText(QStringLiteral("notes"));
    const int row = D.CurrentRow();

    // In storing mode the occurrences and the schedule's new next date are one commit (or part of
    // the caller's), so a schedule is never caught up twice; an amount outside the range stores none.
    std::optional<store::TransactionGuard> guard;
    if (!TryOnly && CheckConnection()) {
        TSchedule amounts;
        amounts.AmountIn = inflow;
        amounts.AmountOut = outflow;
        CheckAmountRange(amounts);
        if (!dbConnection->InTransaction())
            guard.emplace(*dbConnection);
    }
    int count = 0;
    while (count < kMaxOccurrences) {
        if (!cur.isValid() || cur > today || (end.isValid() && cur > end))
            break;
        const QDate next = GetNextScheduleDate(cur, code);
        // An unknown code stops the loop before anything is produced.
        if (!next.isValid())
            break;
        auto t = std::make_unique<TTransaction>();
        t->AmountIn = inflow;
        t->AmountOut = outflow;
        t->Category = catid;
        t->Date = cur;
        t->TransactionType = typeId;
        t->Notes = notes;
        t->AutoId = atid;
        t->AutoScheduleId = code;
        if (TryOnly) {
            if (ViewCallback)
                ViewCallback(std::move(t));
        } else {
            AddTransactionToDB(*t);
            ExecuteSql(QStringLiteral("UPDATE schedule SET tnext = :tnext WHERE atid = :atid"),
                       {{":tnext", next}, {":atid", atid}});
            D.SetValue(row, QStringLiteral("tnext"), next);
            FDirty = true;
        }
        ++count;
        // Stops when the date does not move, so the loop cannot spin.
        if (cur == next)
            break;
        cur = next;
    }
    if (guard)
        guard->Commit();
    return count;
}

// Proposals only: the schedules are read into a separate, freshly built table, which leaves the
// user's table, its filter and its current row untouched. With atid above 0 only that schedule is
// processed. Returns how many transactions were proposed.
int Tdm::TryProcessSchedule(const TScheduleItemCallback& ViewCallback, int atid) {
    if (!CheckConnection())
        return 0;
    auto all = CreateScheduleTable();
    all->BeginUpdate();
    LoadScheduleRows(*all, false);
    all->EndUpdate();
    if (atid > 0) {
        if (!all->Locate(QStringLiteral("atid"), atid))
            return 0;
        return ProcessScheduleItem(*all, atid, true, ViewCallback);
    }
    int total = 0;
    for (int row = 0; row < all->RecordCount(); ++row) {
        all->SetCurrentRow(row);
        total +=
            ProcessScheduleItem(*all, static_cast<int>(all->AsInteger(QStringLiteral("atid"))), true, ViewCallback);
    }
    return total;
}

namespace {
const QString kProcessingSchedule = QStringLiteral("Entering recurring transactions...");
} // namespace

// Stores every due occurrence of each schedule in D (by default the schedule table). The filter is
// turned off while it runs, so rows hidden by the filter are processed too. Afterwards the filter
// is restored and the row with the remembered atid is found again. Returns the number of
// transactions stored.
int Tdm::ProcessSchedule(TMemoryTable* D) {
    if (!D)
        D = FSchedules.tmSchedule.get();
    if (!CheckConnection())
        return 0;
    const int remembered = D->CurrentRow() >= 0 ? static_cast<int>(D->AsInteger(QStringLiteral("atid"))) : 0;
    const bool wasFiltered = D->Filtered();
    D->BeginUpdate();
    int total = 0;
    int count = 0;
    try {
        D->SetFiltered(false);
        // Progress and a cancel request are taken between schedules: each one's occurrences and its
        // new next date are stored together, so stopping there leaves no schedule half caught up.
        count = D->RecordCount();
        for (int row = 0; row < count; ++row) {
            if (FHost && !FHost->ReportProgress(kProcessingSchedule, row, count))
                break;
            D->SetCurrentRow(row);
            total += ProcessScheduleItem(*D, static_cast<int>(D->AsInteger(QStringLiteral("atid"))), false, nullptr);
        }
        // The report of count out of count ends the progress display, also after a stop requested
        // by the host.
        if (FHost)
            FHost->ReportProgress(kProcessingSchedule, count, count);
        D->SetFiltered(wasFiltered);
        if (remembered > 0)
            D->Locate(QStringLiteral("atid"), remembered);
    } catch (...) {
        if (FHost)
            FHost->ReportProgress(kProcessingSchedule, count, count); // ends a progress display
        D->SetFiltered(wasFiltered);
        D->EndUpdate();
        throw;
    }
    D->EndUpdate();
    return total;
}

int Tdm::AddScheduledTransaction(TTransaction& t) {
    // Returns the id of the stored transaction, or 0 when nothing was stored.
    return AddScheduledTransactions({&t}) > 0 ? t.Id : 0;
}

// Stores the transactions and moves each one's schedule to the date after its occurrence. The
// optional occurrences give the dates that the next date is computed from when they differ from
// t->Date. A list of another length throws std::invalid_argument.
int Tdm::AddScheduledTransactions(const std::vector<TTransaction*>& list, const std::vector<QDate>& occurrences) {
    if (!CheckConnection() || list.empty())
        return 0;
    if (!occurrences.empty() && occurrences.size() != list.size())
        throw std::invalid_argument("AddScheduledTransactions: one occurrence date per transaction");
    std::optional<store::TransactionGuard> guard;
    if (!dbConnection->InTransaction())
        guard.emplace(*dbConnection);
    const int count = AddTransactionsToDB(list);
    // The next date only moves forward, so a stale proposal never moves it back.
    store::Statement st = dbConnection->Prepare(
        QStringLiteral("UPDATE schedule SET tnext = :tnext WHERE atid = :atid AND tnext < :tnext"));
    for (size_t i = 0; i < list.size(); ++i) {
        const TTransaction* t = list[i];
        const QDate next = GetNextScheduleDate(occurrences.empty() ? t->Date : occurrences[i], t->AutoScheduleId);
        // Transactions that were not stored, and codes that give no next date, leave their
        // schedule alone.
        if (t->Id <= 0 || !next.isValid())
            continue;
        st.Reset();
        st.Bind(":tnext", next).Bind(":atid", t->AutoId);
        st.Exec();
    }
    // The prepared statement is released before the commit.
    st = store::Statement();
    if (guard)
        guard->Commit();
    FDirty = true;
    return count;
}

// Saves a new or existing schedule and then stores the transaction linked to it, all in one
// database transaction, which is the caller's when one is open. Returns the transaction's id.
int Tdm::StoreScheduleWithTransaction(TSchedule& s, TTransaction& t) {
    if (!CheckConnection())
        return 0;
    CheckAmountRange(s);
    CheckAmountRange(t);
    std::optional<store::TransactionGuard> guard;
    if (!dbConnection->InTransaction())
        guard.emplace(*dbConnection);
    const int before = s.Id;
    try {
        if (s.Id > 0)
            UpdateScheduleInDB(s);
        else
            AddScheduleToDB(s);
        t.AutoId = s.Id;
        AddTransactionToDB(t);
        if (guard)
            guard->Commit();
    } catch (...) {
        // Rolled back: the records must not claim keys the file does not hold.
        s.Id = before;
        t.Id = 0;
        throw;
    }
    return t.Id;
}

QDate Tdm::ScheduleDate(const QDate& stored) {
    // The zero date of the budget file's date type (30 December 1899) and anything before it.
    static const QDate zero(1899, 12, 30);
    // Invalid dates, and dates on or before the zero date, become an invalid date.
    return stored.isValid() && stored > zero ? stored : QDate();
}
