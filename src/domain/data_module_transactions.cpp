// Transactions: storing single transactions and the period view FPeriod.tmTransactions.

#include "app/money.h"
#include "domain/data_module.h"
#include "domain/display_format.h"

#include <QDateTime>
#include <QLocale>

#include <optional>

namespace {

// A null value gives an invalid date and a QDate passes through unchanged. Any other value is read
// as text, and only its first ten characters are parsed as yyyy-MM-dd. So a stored timestamp text
// keeps just its date part, and text that does not parse gives an invalid date.
QDate VariantDate(const QVariant& v) {
    if (v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// Stored amounts are integers in money units. toLongLong turns a null or non-numeric value into 0,
// so such a column reads as a zero amount.
double VariantMoney(const QVariant& v) {
    return money::FromUnits(v.toLongLong());
}

// The range is half-open (tdate >= from and < to), so callers pass the day after the last day they
// want. The LEFT JOIN keeps transactions whose category is missing, giving them a null name. The
// text stops inside the WHERE clause so callers can append AND conditions before their ORDER BY.
// The select order is the column order PeriodRow reads.
const QString kPeriodSql = QStringLiteral(
    "SELECT t.tid, t.tdate, c.name, t.notes, t.inflow, t.outflow, t.atid, t.catid, t.typeid, t.reference, t.account "
    "FROM transactions t LEFT JOIN categories c ON c.catid = t.catid "
    "WHERE t.tdate >= :from_date AND t.tdate < :to_date");

// Copies one kPeriodSql row into eleven values in the field order of CreateTransactionsTable.
// WireBudgetViews reads indices 2 to 5 by position, so this order must stay fixed. Amounts stay
// integer units, and atid, catid and typeid keep a null as an invalid QVariant instead of 0.
QVector<QVariant> PeriodRow(const store::Statement& st) {
    QVector<QVariant> v(11);
    v[0] = st.Int64(0);
    v[1] = st.Date(1);
    v[2] = st.Text(2);
    v[3] = st.Text(3);
    v[4] = st.Int64(4);
    v[5] = st.Int64(5);
    v[6] = st.IsNull(6) ? QVariant() : QVariant(st.Int64(6));
    v[7] = st.IsNull(7) ? QVariant() : QVariant(st.Int64(7));
    v[8] = st.IsNull(8) ? QVariant() : QVariant(st.Int64(8));
    v[9] = st.Text(9);
    v[10] = st.Text(10);
    return v;
}

// The period table (tmTransactions) as the cursor through which the current transaction is
// remembered and reselected. It is the only one the program has; it is used unless a caller installs
// another with SetTransactionCursor.
class TPeriodCursor : public ITransactionCursor {
public:
    // Holds only a reference, so the table must outlive the cursor.
    explicit TPeriodCursor(TMemoryTable& table) : FTable(table) {}
    bool IsOpen() const override { return true; }
    // A table without a current row (CurrentRow below 0) counts as end of data, and CurrentId then
    // gives 0 instead of reading a field.
    bool IsEof() const override { return FTable.CurrentRow() < 0; }
    qint64 CurrentId() const override { return IsEof() ? 0 : FTable.AsInteger(QStringLiteral("tid")); }
    bool LocateId(qint64 tid) override { return FTable.Locate(QStringLiteral("tid"), tid); }
    bool LocateDate(const QDate& date) override { return FTable.Locate(QStringLiteral("tdate"), date); }
    void Last() override { FTable.Last(); }
    // The control calls map onto the table's update bracket, so every DisableControls needs a
    // matching EnableControls.
    void DisableControls() override { FTable.BeginUpdate(); }
    void EnableControls() override { FTable.EndUpdate(); }

private:
    TMemoryTable& FTable;
};

} // namespace

// Builds an empty table whose field order matches PeriodRow. The text lengths of notes (200) and
// reference (63) are the lengths the write paths cut to. The amount format is read once here, so a
// later change of display::AmountFormat reaches only tables created afterwards.
std::unique_ptr<TMemoryTable> Tdm::CreateTransactionsTable() {
    const QString amount = display::AmountFormat();
    auto table = std::make_unique<TMemoryTable>(QList<TFieldDef>{
        {QStringLiteral("tid"), TFieldKind::Integer, 0, false},
        {QStringLiteral("tdate"), TFieldKind::Date, 0, true, FTexts.Date, 10},
        {QStringLiteral("name"), TFieldKind::Text, 31, true, FTexts.Category, 15},
        {QStringLiteral("notes"), TFieldKind::Text, 200, true, FTexts.Notes, 20},
        {QStringLiteral("inflow"), TFieldKind::Money, 0, true, FTexts.In, 10, amount},
        {QStringLiteral("outflow"), TFieldKind::Money, 0, true, FTexts.Out, 10, amount},
        {QStringLiteral("atid"), TFieldKind::Integer, 0, false},
        {QStringLiteral("catid"), TFieldKind::Integer, 0, false},
        {QStringLiteral("typeid"), TFieldKind::Integer, 0, false},
        {QStringLiteral("reference"), TFieldKind::Text, 63, false},
        {QStringLiteral("account"), TFieldKind::Text, 24, false},
    });
    // typeid is shown as its type name from GetCTypeIdName, while the stored value, read with
    // DataValue, stays the number.
    table->SetDisplayText(QStringLiteral("typeid"), [this](const TMemoryTable& t, int row) {
        return GetCTypeIdName(static_cast<int>(t.DataValue(row, QStringLiteral("typeid")).toLongLong()));
    });
    return table;
}

// Sets the period to a whole month, half-open: a date on the 17th gives the 1st of that month up
// to, but not including, the 1st of the next. Only the bounds change; RefreshTransactions loads
// the rows. An invalid date or a failed connection check leaves the period as it was.
void Tdm::UpdateMonth(const QDate& aDate) {
    if (!CheckConnection() || !aDate.isValid())
        return;
    FPeriod.FromDate = QDate(aDate.year(), aDate.month(), 1);
    FPeriod.ToDate = FPeriod.FromDate.addMonths(1);
}

// aDateEnd is inclusive and becomes the exclusive bound by adding a day. An invalid end date makes
// the period the single day aDate.
void Tdm::UpdateDays(const QDate& aDate, const QDate& aDateEnd) {
    if (!CheckConnection() || !aDate.isValid())
        return;
    FPeriod.FromDate = aDate;
    FPeriod.ToDate = aDateEnd.isValid() ? aDateEnd.addDays(1) : aDate.addDays(1);
}

// tid names the row to stand on after the reload and is handed through to Reload.
void Tdm::RefreshTransactions(int tid) {
    if (!CheckConnection())
        return;
    LoadTransactionsToMemoryTable(tid);
}

// The period cursor is made on the first load and registered only when no cursor is set yet.
// Reload gets the key field and tid, a step that appends the current period's rows, and a step
// that reapplies the remembered sort. When GetPeriodRows returns null, the fill step appends
// nothing.
void Tdm::LoadTransactionsToMemoryTable(int tid) {
    TMemoryTable& T = *FPeriod.tmTransactions;
    if (!FPeriodCursor) {
        FPeriodCursor = std::make_unique<TPeriodCursor>(T);
        // A cursor installed before (a test's) stays in place.
        if (!FTransactionCursor)
            SetTransactionCursor(FPeriodCursor.get());
    }
    T.Reload(
        QStringLiteral("tid"), tid,
        [&] {
            if (auto st = GetPeriodRows())
                while (st->Step())
                    T.AppendRow(PeriodRow(*st));
        },
        [this] { SortMemoryDatasetLast(); });
}

// Sorting by date and then tid keeps the rows of one day in a stable order. Returns null when
// GetDataSet gives no statement; otherwise the period bounds are bound, with the end exclusive.
std::unique_ptr<store::Statement> Tdm::GetPeriodRows() {
    auto st = GetDataSet(kPeriodSql + QStringLiteral(" ORDER BY t.tdate, t.tid"));
    if (st)
        st->Bind(":from_date", FPeriod.FromDate).Bind(":to_date", FPeriod.ToDate);
    return st;
}

// Income and refund amounts go to AmountIn and every other type to AmountOut. Both are cleared
// first so only one side carries the amount. The category index is resolved to an id for the given
// type.
void Tdm::AssignTransaction(TBaseTransaction& t, const QDate& aDate, int aType, int aCategoryIndex, double anAmount,
                            const QString& aNotes) {
    t.Date = aDate;
    t.TransactionType = aType;
    t.Category = GetCategoryId(aType, aCategoryIndex);
    t.AmountIn = 0;
    t.AmountOut = 0;
    if (aType == ttIncome || aType == ttRefund)
        t.AmountIn = anAmount;
    else
        t.AmountOut = anAmount;
    t.Notes = aNotes;
}

// Checks both sides with money::CheckRange; each write path calls this before touching the
// database.
void Tdm::CheckAmountRange(const TBaseTransaction& t) {
    money::CheckRange(t.AmountIn);
    money::CheckRange(t.AmountOut);
}

// GetOneForUpdate with id 0 supplies an updatable row on the transactions table, and Append makes
// it a new record. Post returns the new tid, which is written back into t.Id. Lookup fields are
// not filled. Without a connection nothing is written and 0 is returned.
int Tdm::AddTransactionToDB(TTransaction& t) {
    if (!CheckConnection())
        return 0;
    CheckAmountRange(t);
    auto row = GetOneForUpdate(QStringLiteral("transactions"), QStringLiteral("tid"), 0);
    row->Append();
    FillTransactionDataset(t, row.get(), false);
    t.Id = static_cast<qint32>(row->Post());
    FDirty = true;
    return t.Id;
}

// Every amount is checked before the first insert. A database transaction is opened only when none
// is active, so inside a caller's transaction the rows are committed by that caller. One
// TTransactionWriter prepares the insert once for the whole list. Returns the list size on
// success, and 0 for an empty list or no connection.
int Tdm::AddTransactionsToDB(const std::vector<TTransaction*>& list, qint64 batchId) {
    if (!CheckConnection() || list.empty())
        return 0;
    for (const TTransaction* t : list)
        CheckAmountRange(*t);
    std::optional<store::TransactionGuard> guard;
    if (!dbConnection->InTransaction())
        guard.emplace(*dbConnection);
    int count = 0;
    try {
        TTransactionWriter writer(*this, batchId);
        for (TTransaction* t : list) {
            writer.Add(*t);
            ++count;
        }
        if (guard)
            guard->Commit();
    } catch (...) {
        // On any exception every id in the list is reset to 0, including ids already set by
        // earlier inserts in the loop, and the exception is passed on with the guard, if any, left
        // uncommitted.
        for (TTransaction* t : list)
            t->Id = 0;
        throw;
    }
    FDirty = true;
    return count;
}

// The insert is prepared once and reused by Add. stamp is bound here, so all rows from one writer
// share one time stamp. A batchId of 0 or less is stored as NULL.
TTransactionWriter::TTransactionWriter(Tdm& dm, qint64 batchId)
    : FInsert(dm.Connection().Prepare(
          QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, catid, typeid, atid, notes, reference, "
                         "stamp, batchid) VALUES (:tdate, :inflow, :outflow, :catid, :typeid, :atid, :notes, "
                         ":reference, :stamp, :batchid)"))),
      FDb(dm.Connection()) {
    FInsert.Bind(":stamp", QDateTime::currentDateTime());
    if (batchId > 0)
        FInsert.Bind(":batchid", batchId);
    else
        FInsert.BindNull(":batchid");
}

// Rebinds only the per-row parameters; stamp and batchid keep the values bound in the constructor.
// An invalid date is stored as NULL, notes and reference are cut to 200 and 63 characters, and
// amounts go in as integer units. The new tid is read from the connection right after Exec.
int TTransactionWriter::Add(TTransaction& t) {
    Tdm::CheckAmountRange(t);
    if (t.Date.isValid())
        FInsert.Bind(":tdate", display::IsoDate(t.Date));
    else
        FInsert.BindNull(":tdate");
    FInsert.Bind(":inflow", money::ToUnits(t.AmountIn))
        .Bind(":outflow", money::ToUnits(t.AmountOut))
        .Bind(":catid", t.Category)
        .Bind(":typeid", t.TransactionType)
        .Bind(":atid", t.AutoId)
        .Bind(":notes", t.Notes.left(200))
        .Bind(":reference", t.Reference.left(63));
    FInsert.Exec();
    t.Id = static_cast<qint32>(FDb.LastInsertId());
    return t.Id;
}

// Unsaved transactions (Id 0 or less) and ids with no row are skipped without marking the module
// dirty. FillTransactionDataset also refreshes the stamp.
void Tdm::UpdateTransactionInDB(TTransaction& t) {
    if (!CheckConnection() || t.Id <= 0)
        return;
    CheckAmountRange(t);
    auto row = GetOneForUpdate(QStringLiteral("transactions"), QStringLiteral("tid"), t.Id);
    if (!row->Found())
        return;
    FillTransactionDataset(t, row.get(), false);
    row->Post();
    FDirty = true;
}

// FDirty is set even when no row had that tid.
void Tdm::DeleteTransaction(int tId) {
    if (!CheckConnection())
        return;
    ExecuteSql(QStringLiteral("DELETE FROM transactions WHERE tid = :tid"), {{":tid", tId}});
    FDirty = true;
}

// One prepared DELETE is rebound for each id. All deletes run in one database transaction, opened
// here only when none is active.
void Tdm::DeleteTransactions(const QList<int>& tIds) {
    if (!CheckConnection() || tIds.isEmpty())
        return;
    std::optional<store::TransactionGuard> guard;
    if (!dbConnection->InTransaction())
        guard.emplace(*dbConnection);
    store::Statement st = dbConnection->Prepare(QStringLiteral("DELETE FROM transactions WHERE tid = :tid"));
    for (int tId : tIds) {
        st.Bind(":tid", tId);
        st.Exec();
    }
    if (guard)
        guard->Commit();
    FDirty = true;
}

// d2 is inclusive: the bound becomes the day after d2, so d1 equal to d2 removes that one day.
void Tdm::DeleleTransactionsInDateRange(const QDate& d1, const QDate& d2) {
    if (!CheckConnection())
        return;
    ExecuteSql(QStringLiteral("DELETE FROM transactions WHERE tdate >= :d1 AND tdate < :d2"),
               {{":d1", d1}, {":d2", d2.addDays(1)}});
    FDirty = true;
}

void Tdm::DeleteAllTransactions() {
    if (!CheckConnection())
        return;
    ExecuteSql(QStringLiteral("DELETE FROM transactions"));
    FDirty = true;
}

// Counts over the same inclusive range as DeleleTransactionsInDateRange, d1 to the day after d2.
int Tdm::GetTransactionCount(const QDate& d1, const QDate& d2) {
    return GetOne(QStringLiteral("SELECT count(*) FROM transactions WHERE tdate >= :d1 AND tdate < :d2"), QString(),
                  {{":d1", d1}, {":d2", d2.addDays(1)}})
        .toInt();
}

// Ids of 0 or less are refused. The row is read through the updatable-row overload of
// FillTransaction, which also settles odd transaction types.
bool Tdm::GetTransactionData(int tid, TTransaction& T) {
    if (!CheckConnection() || tid <= 0)
        return false;
    auto row = GetOneForUpdate(QStringLiteral("transactions"), QStringLiteral("tid"), tid);
    if (!row->Found())
        return false;
    return FillTransaction(T, row.get());
}

// CategoryId picks the filter: 0 means uncategorised (catid 0 or NULL), a positive value means one
// category, and a negative value adds no category condition. toDate is inclusive. The result is a
// new table, separate from the period table, standing on its first row or on tid when that row is
// found.
std::unique_ptr<TMemoryTable> Tdm::GetTransactionView(const QDate& fromDate, const QDate& toDate, int CategoryId,
                                                      int tid) {
    if (!CheckConnection())
        return nullptr;
    QString sql = kPeriodSql;
    if (CategoryId == 0)
        sql += QStringLiteral(" AND (t.catid = 0 OR t.catid IS NULL)");
    else if (CategoryId > 0)
        sql += QStringLiteral(" AND t.catid = :catid");
    auto st = GetDataSet(sql + QStringLiteral(" ORDER BY t.tdate, t.tid"));
    st->Bind(":from_date", fromDate).Bind(":to_date", toDate.addDays(1));
    if (CategoryId > 0)
        st->Bind(":catid", CategoryId);
    auto view = CreateTransactionsTable();
    view->BeginUpdate();
    while (st->Step())
        view->AppendRow(PeriodRow(*st));
    view->First();
    if (tid > 0)
        view->Locate(QStringLiteral("tid"), tid);
    view->EndUpdate();
    return view;
}

// True when at least one transaction references catid.
bool Tdm::CheckExistingTransactions(int catid) {
    return GetOne(QStringLiteral("SELECT count(*) AS count1 FROM transactions WHERE catid = :catid"), QString(),
                  {{":catid", catid}})
               .toLongLong() > 0;
}

// Works on the current row of the period table and needs a current row with a saved tid. It
// changes catid and the shown category name in memory, then writes the new category to the
// database.
void Tdm::UpdateTransactionCategory(int catid) {
    if (!CheckConnection() || FPeriod.tmTransactions->CurrentRow() < 0)
        return;
    TMemoryTable& T = *FPeriod.tmTransactions;
    const int tid = static_cast<int>(T.AsInteger(QStringLiteral("tid")));
    if (tid <= 0)
        return;
    T.SetFieldValue(QStringLiteral("catid"), catid);
    T.SetFieldValue(QStringLiteral("name"), GetCategoryNameById(0, catid));
    UpdateTransactionCategoryInDB(tid, catid);
}

// The stamp is refreshed along with the category.
void Tdm::UpdateTransactionCategoryInDB(int tId, int catid) {
    if (!CheckConnection())
        return;
    ExecuteSql(QStringLiteral("UPDATE transactions SET catid = :catid, stamp = :stamp WHERE tid = :tid"),
               {{":catid", catid}, {":stamp", QDateTime::currentDateTime()}, {":tid", tId}});
    FDirty = true;
}

// All ids share one stamp and one prepared UPDATE. They are written in one database transaction,
// opened here only when none is active.
void Tdm::UpdateTransactionsCategoryInDB(const QList<int>& tIds, int catid) {
    if (!CheckConnection() || tIds.isEmpty())
        return;
    std::optional<store::TransactionGuard> guard;
    if (!dbConnection->InTransaction())
        guard.emplace(*dbConnection);
    store::Statement st = dbConnection->Prepare(
        QStringLiteral("UPDATE transactions SET catid = :catid, stamp = :stamp WHERE tid = :tid"));
    const QDateTime stamp = QDateTime::currentDateTime();
    for (int tId : tIds) {
        st.Bind(":catid", catid).Bind(":stamp", stamp).Bind(":tid", tId);
        st.Exec();
    }
    if (guard)
        guard->Commit();
    FDirty = true;
}

// Both row kinds hand money out as ten-thousandths and dates as dates or ISO text.
bool Tdm::FillBaseTransaction(TBaseTransaction& t, const TMemoryTable* d) {
    // A missing table or one without a current row gives false. The id and date field names come
    // from t, so the same code reads different row kinds. FixTransactionType runs last, after the
    // amounts and category are set.
    if (!d || d->CurrentRow() < 0)
        return false;
    t.Id = static_cast<qint32>(d->AsInteger(t.IdField()));
    t.Date = VariantDate(d->FieldValue(t.DateField()));
    t.TransactionType = static_cast<qint32>(d->AsInteger(QStringLiteral("typeid")));
    t.AmountOut = d->AsMoney(QStringLiteral("outflow"));
    t.AmountIn = d->AsMoney(QStringLiteral("inflow"));
    t.Category = static_cast<qint32>(d->AsInteger(QStringLiteral("catid")));
    t.Notes = d->AsText(QStringLiteral("notes"));
    FixTransactionType(t);
    return true;
}

// Works like the table overload, but the amounts arrive as integer units and go through
// VariantMoney.
bool Tdm::FillBaseTransaction(TBaseTransaction& t, const store::TUpdatableRow* d) {
    if (!d || !d->Found())
        return false;
    t.Id = d->Field(t.IdField()).toInt();
    t.Date = VariantDate(d->Field(t.DateField()));
    t.TransactionType = d->Field(QStringLiteral("typeid")).toInt();
    t.AmountOut = VariantMoney(d->Field(QStringLiteral("outflow")));
    t.AmountIn = VariantMoney(d->Field(QStringLiteral("inflow")));
    t.Category = d->Field(QStringLiteral("catid")).toInt();
    t.Notes = d->Field(QStringLiteral("notes")).toString();
    FixTransactionType(t);
    return true;
}

bool Tdm::FillTransaction(TBaseTransaction& t, const TMemoryTable* d) {
    // A null table means the current row of the period table.
    if (!d)
        d = FPeriod.tmTransactions.get();
    if (!FillBaseTransaction(t, d))
        return false;
    // AutoId and Reference are filled only when t is a TTransaction; other TBaseTransaction kinds
    // get the base fields alone.
    if (auto* tr = dynamic_cast<TTransaction*>(&t)) {
        tr->AutoId = static_cast<qint32>(d->AsInteger(QStringLiteral("atid")));
        tr->Reference = d->AsText(QStringLiteral("reference"));
    }
    return true;
}

bool Tdm::FillTransaction(TBaseTransaction& t, const store::TUpdatableRow* d) {
    if (!FillBaseTransaction(t, d))
        return false;
    if (auto* tr = dynamic_cast<TTransaction*>(&t)) {
        tr->AutoId = d->Field(QStringLiteral("atid")).toInt();
        tr->Reference = d->Field(QStringLiteral("reference")).toString();
    }
    return true;
}

// Writes every base field except the id into the row. Notes are cut to 200 characters. The
// category name is written only when UpdateLookupFields is set and the row has a name field.
bool Tdm::FillBaseTransactionDataset(const TBaseTransaction& t, store::TUpdatableRow* d, bool UpdateLookupFields) {
    if (!d)
        return false;
    d->SetField(t.DateField(), t.Date);
    d->SetMoney(QStringLiteral("inflow"), t.AmountIn);
    d->SetMoney(QStringLiteral("outflow"), t.AmountOut);
    d->SetField(QStringLiteral("catid"), t.Category);
    d->SetField(QStringLiteral("notes"), t.Notes.left(200));
    d->SetField(QStringLiteral("typeid"), t.TransactionType);
    if (UpdateLookupFields && d->HasField(QStringLiteral("name")))
        d->SetField(QStringLiteral("name"), GetCategoryNameById(0, t.Category));
    return true;
}

// Adds atid, reference cut to 63 characters, and a fresh stamp, so every insert and update made
// through it renews the stamp.
bool Tdm::FillTransactionDataset(const TTransaction& t, store::TUpdatableRow* d, bool UpdateLookupFields) {
    if (!FillBaseTransactionDataset(t, d, UpdateLookupFields))
        return false;
    d->SetField(QStringLiteral("atid"), t.AutoId);
    d->SetField(QStringLiteral("reference"), t.Reference.left(63));
    d->SetField(QStringLiteral("stamp"), QDateTime::currentDateTime());
    return true;
}

// Expense, income and refund are kept as they are; any other type is derived. An income category
// makes income. Another known category makes refund when inflow is larger, else expense. No
// category makes income when inflow is larger, else expense. When both sides are nonzero they are
// then folded into a net on the chosen side. For example, in 2.00 and out 5.00 as expense give out
// 3.00 and in 0, and equal sides end with both at 0.
void Tdm::FixTransactionType(TBaseTransaction& T) const {
    if (T.TransactionType == ttExpense || T.TransactionType == ttIncome || T.TransactionType == ttRefund)
        return;
    // Records read back from a file may hold amounts no entry path accepts today; they are still read
    // as they are (display::ShownUnits never refuses one), and only a net that fits is folded.
    const qint64 in = display::ShownUnits(T.AmountIn);
    const qint64 out = display::ShownUnits(T.AmountOut);
    const bool inLarger = in > out;
    if (const TCategoryRef c = GetCategoryById(0, T.Category)) {
        // A category of an odd stored type counts as an expense category, as in the category lists.
        if (c->CategoryType == ctIncomeCategory)
            T.TransactionType = ttIncome;
        else
            T.TransactionType = inLarger ? ttRefund : ttExpense;
    } else {
        T.TransactionType = inLarger ? ttIncome : ttExpense;
    }
    qint64 net = 0;
    if (in != 0 && out != 0) {
        if (T.TransactionType == ttIncome || T.TransactionType == ttRefund) {
            // A net that overflows 64 bits is skipped, and both amounts stay as read.
            if (!__builtin_sub_overflow(in, out, &net)) {
                T.AmountIn = money::FromUnits(net);
                T.AmountOut = 0;
            }
        } else if (!__builtin_sub_overflow(out, in, &net)) {
            T.AmountOut = money::FromUnits(net);
            T.AmountIn = 0;
        }
    }
}

// Only entities from veTransactions to veTransactionsView are accepted. The text is trimmed and
// lowercased, then stored before the table is refiltered, because the row filters set in
// WireBudgetViews read FPeriod.Filters when they run. veTransactionsView only stores its text.
void Tdm::SetViewFilter(TViewEntity ViewEntity, const QString& sFilter) {
    if (ViewEntity < veTransactions || ViewEntity > veTransactionsView)
        return;
    const QString text = sFilter.trimmed().toLower();
    FPeriod.Filters[static_cast<size_t>(ViewEntity)] = text;
    switch (ViewEntity) {
    case veTransactions:
        UpdateViewFilter(FPeriod.tmTransactions.get(), text);
        break;
    case veCategories:
        UpdateViewFilter(FReports.quCategories.get(), text);
        break;
    case veTransCat:
        UpdateViewFilter(FReports.quTransCat.get(), text);
        break;
    case veSchedule:
        UpdateViewFilter(FSchedules.tmSchedule.get(), text);
        break;
    case veTransactionsView:
        break;
    }
}

// Filtering is switched off and then, for a non-empty text, on again inside one update bracket. An
// empty text leaves the table unfiltered.
void Tdm::UpdateViewFilter(TMemoryTable* D, const QString& sFilter) {
    if (!D)
        return;
    D->BeginUpdate();
    D->SetFiltered(false);
    if (!sFilter.isEmpty())
        D->SetFiltered(true);
    D->EndUpdate();
}

// An empty filter accepts every row. Name and notes are lowercased and joined with "_@_", with one
// more at the end, before the substring search; sfilter itself is expected in lowercase, as
// SetViewFilter stores it. Failing that, a filter that parses as a number in the current locale
// matches when the search-format text of inflow or outflow starts with that number's search-format
// text.
bool Tdm::TestFilter(const QString& sfilter, const QString& name, const QString& notes, double inflow, double outflow) {
    if (sfilter.isEmpty())
        return true;
    const QString sep = QStringLiteral("_@_");
    if ((name + sep + notes).toLower().append(sep).contains(sfilter))
        return true;
    bool ok = false;
    const double number = QLocale().toDouble(sfilter, &ok);
    if (!ok)
        return false;
    const QString wanted = display::FormatFloat(display::SearchFormat(), number);
    return display::FormatFloat(display::SearchFormat(), inflow).startsWith(wanted) ||
           display::FormatFloat(display::SearchFormat(), outflow).startsWith(wanted);
}

// The field and order are remembered even when the field name is empty, which leaves the rows in
// their current order.
void Tdm::SortMemoryDataset(const QString& fieldname, bool sortorder) {
    FPeriod.SortMemoryDatasetBy = fieldname;
    FPeriod.SortMemoryDatasetOrder = sortorder;
    if (!fieldname.isEmpty())
        FPeriod.tmTransactions->SortBy(fieldname, sortorder);
}

// Reapplies the remembered sort, and runs as the last step of each period reload.
void Tdm::SortMemoryDatasetLast() {
    SortMemoryDataset(FPeriod.SortMemoryDatasetBy, FPeriod.SortMemoryDatasetOrder);
}

// Scans from the first row and makes the first row with that date current. Returns false when no
// row has the date or there is no connection.
bool Tdm::LocateDate(const QDate& aDate) {
    if (!CheckConnection())
        return false;
    TMemoryTable& T = *FPeriod.tmTransactions;
    for (int row = 0; row < T.RecordCount(); ++row)
        if (T.Value(row, QStringLiteral("tdate")).toDate() == aDate) {
            T.SetCurrentRow(row);
            return true;
        }
    return false;
}

// Moves the cursor of D. It steps to the next row and returns its field; when there is no next
// row, or the value there is 0, it steps back one row and returns that row's value. Returns 0 for
// a null or empty table.
int Tdm::GetNeighbor(TMemoryTable* D, const QString& aField) {
    if (!D || D->IsEmpty())
        return 0;
    qint64 result = 0;
    if (D->Next())
        result = D->AsInteger(aField);
    if (result == 0) {
        D->Prior();
        result = D->AsInteger(aField);
    }
    return static_cast<int>(result);
}

// Asks for confirmation first; only Yes deletes the current row of D and marks the module dirty.
// No SQL is issued here.
bool Tdm::DeleteMemoryRow(TMemoryTable* D) {
    if (!D || D->CurrentRow() < 0)
        return false;
    if (Ask(FTexts.DeleteThisRecord, mb::YESNO | mb::ICONQUESTION) != idbutton::YES)
        return false;
    D->DeleteCurrentRow();
    FDirty = true;
    return true;
}

// Installs the row filters and the link from the category summary to its transactions. Each filter
// reads its text from FPeriod.Filters when it runs and passes stored units converted to money to
// TestFilter. The transaction filter reads columns 2 to 5 by position, which PeriodRow lays out as
// name, notes, inflow and outflow.
void Tdm::WireBudgetViews() {
    FPeriod.tmTransactions->SetRowFilter([this](const TMemoryTable& t, int row) {
        const QString& f = FPeriod.Filters[veTransactions];
        return f.isEmpty() || TestFilter(f, t.DataValue(row, 2).toString(), t.DataValue(row, 3).toString(),
                                         money::FromUnits(t.DataValue(row, 4).toLongLong()),
                                         money::FromUnits(t.DataValue(row, 5).toLongLong()));
    });
    FSchedules.tmSchedule->SetRowFilter([this](const TMemoryTable& t, int row) {
        const QString& f = FPeriod.Filters[veSchedule];
        return f.isEmpty() || TestFilter(f, t.DataValue(row, QStringLiteral("name")).toString(),
                                         t.DataValue(row, QStringLiteral("notes")).toString(),
                                         money::FromUnits(t.DataValue(row, QStringLiteral("inflow")).toLongLong()),
                                         money::FromUnits(t.DataValue(row, QStringLiteral("outflow")).toLongLong()));
    });
    FReports.quCategories->SetRowFilter([this](const TMemoryTable& t, int row) { return AcceptSummaryRow(t, row); });
    // FReports.quTransCat lists the transactions of the category selected in FReports.quCategories.
    QObject::connect(
        FReports.quCategories.get(), &TMemoryTable::currentRowChanged, FReports.quCategories.get(), [this](int) {
            // Runs on each change of the current category row; a row without catid binds -1
            // instead of a null. The detail is reopened only when RefreshParameter returns true,
            // the detail is active and the connection check passes. With quCategories as context
            // object, Qt drops the connection when that table is destroyed.
            const QVariant catid = FReports.quCategories->FieldValue(QStringLiteral("catid"));
            if (RefreshParameter(*FReports.quTransCat, ":catid", catid.isNull() ? QVariant(qint64(-1)) : catid) &&
                FReports.quTransCat->Active() && CheckConnection()) {
                // No exception may cross the signal; the detail stays empty and the next refresh retries.
                try {
                    FReports.quTransCat->Open(*dbConnection);
                } catch (const store::DbError&) {
                    FReports.quTransCat->Close();
                }
            }
        });
}
