// quillfen-cli's commands on recurring transactions and on a date range of transactions:
// list-schedules, edit-schedule, delete-schedule and delete.

#include "cli/cli_app.h"
#include "cli/cli_parse.h"
#include "cli/cli_texts.h"

#include "domain/data_module.h"
#include "domain/display_format.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

// This schedule type code is handled apart from the Tdm index mapping: it is shown as the first
// ScheduleKinds word and stored for index 0.
constexpr int kRandomSchedule = 6;

// A code whose index is not above 0, other than kRandomSchedule, is shown as '#' plus the code.
// Code 42 in that case reads "#42".
QString KindName(int code) {
    if (code == kRandomSchedule)
        return cli::ScheduleKinds().first();
    const int index = Tdm::GetScheduleIndexById(code);
    return index > 0 ? cli::ScheduleKinds().at(index) : QStringLiteral("#%1").arg(code);
}

// Every type other than income and refund is shown as "expense".
QString TypeName(int type) {
    switch (type) {
    case ttIncome:
        return QStringLiteral("income");
    case ttRefund:
        return QStringLiteral("refund");
    default:
        return QStringLiteral("expense");
    }
}

QString Amount(double value) {
    return display::PlainAmount(display::ShownUnits(value));
}

} // namespace

QString TCliApp::ScheduleUsage() {
    return QStringLiteral("  list-schedules\n"
                          "  edit-schedule ID [--next YYYY-MM-DD] [--end YYYY-MM-DD | --no-end] [--kind KIND]\n"
                          "               [--type expense|income|refund] [--amount A] [--category NAME] [--notes T] "
                          "[--hold | --no-hold]\n"
                          "  delete-schedule ID\n"
                          "  delete --from YYYY-MM-DD --to YYYY-MM-DD --yes [--no-backup]\n"
                          "         (both days included; a backup copy is made first unless --no-backup)\n");
}

// The checks here use only the command line. The command functions parse the same words again when
// they run.
bool TCliApp::CheckScheduleArguments() {
    if (FCommand == u"edit-schedule" || FCommand == u"delete-schedule") {
        if (FArguments.size() != 1)
            throw TCliError(cliText(clt::ScheduleNeedsKey).arg(FCommand));
        // ScheduleKey is called here only for its throw.
        ScheduleKey();
        if (FCommand == u"edit-schedule") {
            if (FOptions.contains(QStringLiteral("end")) && Flag(QStringLiteral("no-end")))
                throw TCliError(cliText(clt::EndOrNoEnd));
            if (Flag(QStringLiteral("hold")) && Flag(QStringLiteral("no-hold")))
                throw TCliError(cliText(clt::HoldOrNoHold));
        }
        return true;
    }
    if (FCommand == u"delete") {
        if (!FArguments.isEmpty())
            throw TCliError(cliText(clt::UnexpectedArgument).arg(FArguments.first()));
        const QDate from = cli::ParseDate(Option(QStringLiteral("from"), true), QStringLiteral("from"));
        const QDate to = cli::ParseDate(Option(QStringLiteral("to"), true), QStringLiteral("to"));
        // A range of a single day, with from equal to to, is allowed.
        if (to < from)
            throw TCliError(cliText(clt::ToBeforeFrom));
        if (!Flag(QStringLiteral("yes")))
            throw TCliError(cliText(clt::DeleteNeedsYes));
        return true;
    }
    return false;
}

// value(0) yields an empty text when no word was given, and that fails the conversion. "0", "-3"
// and "abc" are all refused.
int TCliApp::ScheduleKey() const {
    bool ok = false;
    const int key = FArguments.value(0).toInt(&ok);
    if (!ok || key <= 0)
        throw TCliError(cliText(clt::BadScheduleKey).arg(FArguments.value(0)));
    return key;
}

void TCliApp::ListSchedules() {
    FDm->RefreshRecurring();
    const TMemoryTable& table = *FDm->tmSchedule();
    QList<QStringList> rows;
    // Each schedule row becomes one output line. Missing next or end dates print empty, amounts
    // are stored in units, and any hold above 0 prints as 1.
    for (int row = 0; row < table.RecordCount(); ++row) {
        const auto value = [&](const char* field) { return table.Value(row, QString::fromLatin1(field)); };
        const QDate next = value("tnext").toDate();
        const QDate end = value("tend").toDate();
        rows << QStringList{value("atid").toString(),
                            KindName(static_cast<int>(value("stype").toLongLong())),
                            next.isValid() ? next.toString(Qt::ISODate) : QString(),
                            end.isValid() ? end.toString(Qt::ISODate) : QString(),
                            TypeName(static_cast<int>(value("typeid").toLongLong())),
                            value("name").toString(),
                            display::PlainAmount(value("inflow").toLongLong()),
                            display::PlainAmount(value("outflow").toLongLong()),
                            value("hold").toLongLong() > 0 ? QStringLiteral("1") : QStringLiteral("0"),
                            value("notes").toString()};
    }
    PrintRows({QStringLiteral("atid"), QStringLiteral("kind"), QStringLiteral("tnext"), QStringLiteral("tend"),
               QStringLiteral("type"), QStringLiteral("name"), QStringLiteral("inflow"), QStringLiteral("outflow"),
               QStringLiteral("hold"), QStringLiteral("notes")},
              rows);
}

// The schedule is loaded, only the options that were given are changed, and then the whole record
// is written back.
void TCliApp::EditSchedule() {
    const int key = ScheduleKey();
    FDm->RefreshRecurring();
    TMemoryTable& table = *FDm->tmSchedule();
    TSchedule s;
    // Locate moves the table to the row, and FillSchedule then reads it. Either one failing
    // reports the key as unknown.
    if (!table.Locate(QStringLiteral("atid"), key) || !FDm->FillSchedule(s, &table))
        throw TCliError(cliText(clt::NoSchedule).arg(key));
    if (FOptions.contains(QStringLiteral("next")))
        s.Date = cli::ParseDate(Option(QStringLiteral("next")), QStringLiteral("next"));
    if (FOptions.contains(QStringLiteral("end")))
        s.EndDate = cli::ParseDate(Option(QStringLiteral("end")), QStringLiteral("end"));
    // --no-end clears the end date. Combining it with --end was already refused.
    if (Flag(QStringLiteral("no-end")))
        s.EndDate = QDate();
    if (FOptions.contains(QStringLiteral("kind"))) {
        const QString kind = Option(QStringLiteral("kind"));
        const int index = cli::ScheduleKinds().indexOf(kind);
        if (index < 0)
            throw TCliError(cliText(clt::BadKind).arg(kind, cli::ScheduleKinds().join(u' ')));
        // Index 0 stores kRandomSchedule, and every other index goes through
        // Tdm::GetScheduleIdByIndex.
        s.ScheduleType = index == 0 ? kRandomSchedule : Tdm::GetScheduleIdByIndex(index);
    }
    // The amount keeps its value when only the type changes; it moves to the type's side.
    const bool wasInflow = s.TransactionType == ttIncome || s.TransactionType == ttRefund;
    // The amount is read from the side that matches the old type. Example: an income schedule with
    // AmountIn 50 given --type expense ends with AmountOut 50 and AmountIn 0.
    double amount = wasInflow ? s.AmountIn : s.AmountOut;
    if (FOptions.contains(QStringLiteral("type")))
        s.TransactionType = cli::ParseType(Option(QStringLiteral("type")), true);
    if (FOptions.contains(QStringLiteral("amount")))
        amount = cli::ParseAmount(Option(QStringLiteral("amount")));
    // Both sides are cleared so that only the side of the final type holds the amount. Income and
    // refund both go to AmountIn.
    s.AmountIn = 0;
    s.AmountOut = 0;
    (s.TransactionType == ttExpense ? s.AmountOut : s.AmountIn) = amount;
    // With --category, CategoryFor is handed the new type. With only --type, the current category
    // is kept, or set to 0 when there is none.
    if (FOptions.contains(QStringLiteral("category")) || FOptions.contains(QStringLiteral("type")))
        s.Category = FOptions.contains(QStringLiteral("category")) ? CategoryFor(s.TransactionType)
                                                                   : (s.Category > 0 ? s.Category : 0);
    if (s.Category > 0 && !FOptions.contains(QStringLiteral("category"))) {
        // A kept category must still suit the (maybe changed) type.
        const int ctype = FDm->GetCategoryTypeById(0, s.Category);
        // An income type needs an income category, and expense and refund need a category that is
        // not one. A refund that keeps an income category is refused.
        if ((ctype == ctIncomeCategory) != (s.TransactionType == ttIncome))
            throw TCliError(cliText(clt::CategoryDoesNotSuitType).arg(TypeName(s.TransactionType)));
    }
    if (FOptions.contains(QStringLiteral("notes"))) {
        s.Notes = Option(QStringLiteral("notes"));
        // Notes longer than 200 characters are refused, and nothing is written.
        if (s.Notes.size() > 200)
            throw TCliError(cliText(clt::NotesTooLong));
    }
    if (Flag(QStringLiteral("hold")))
        s.Hold = true;
    if (Flag(QStringLiteral("no-hold")))
        s.Hold = false;
    FDm->UpdateScheduleInDB(s);
    // The schedule's id is printed after the write.
    QTextStream(stdout) << s.Id << Qt::endl;
}

void TCliApp::DeleteSchedule() {
    const int key = ScheduleKey();
    // Existence is checked first, so an unknown key gives an error instead of a delete that
    // removes nothing.
    if (FDm->GetOne(QStringLiteral("SELECT count(*) FROM schedule WHERE atid = :atid"), QString(), {{":atid", key}})
            .toLongLong() == 0)
        throw TCliError(cliText(clt::NoSchedule).arg(key));
    FDm->DeleteSchedule(key);
}

// The dates were checked in CheckScheduleArguments and are parsed again here.
void TCliApp::BulkDelete() {
    const QDate from = cli::ParseDate(Option(QStringLiteral("from"), true), QStringLiteral("from"));
    const QDate to = cli::ParseDate(Option(QStringLiteral("to"), true), QStringLiteral("to"));
    QTextStream out(stdout);
    const int count = FDm->GetTransactionCount(from, to);
    // A count of zero or less returns before any backup is made or any row is deleted.
    if (count <= 0) {
        // Nothing to delete: no backup, no write.
        out << cliText(clt::NoTransactionsBetween).arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate))
            << Qt::endl;
        return;
    }
    if (!Flag(QStringLiteral("no-backup"))) {
        // The copy exists before the first row goes; without it nothing is deleted.
        QString copy;
        // DoBackup must succeed and the copy it names must exist on disk. Otherwise nothing is
        // deleted.
        if (!FDm->DoBackup(true, &copy) || !QFileInfo::exists(copy))
            throw TCliError(cliText(clt::NoBackupNothingDeleted).arg(FDm->GetDBFileName()));
        out << cliText(clt::BackupMade).arg(copy) << Qt::endl;
        // The backup closes the file.
        FDm->InitData();
        if (!FDm->CheckConnection())
            throw TCliError(cliText(clt::CannotReopenAfterBackup)
                                .arg(FDm->CurrentBudgetFile() ? FDm->CurrentBudgetFile()->FileName : QString()));
    }
    // The printed count is the one taken before the delete, not a number returned by it.
    FDm->DeleleTransactionsInDateRange(from, to);
    out << cliText(clt::Deleted).arg(count) << Qt::endl;
}
