/*
 * Implements the command line program. Run drives each invocation. Parse splits the arguments into
 * flags, options with values, one command word and extra positional words. UseLanguage then
 * creates the data module FDm and picks the language. Execute checks the arguments, calls
 * OpenBudget, and dispatches to a handler that reads FOptions and FFlags and writes through FDm.
 * The order matters: FDm exists only after UseLanguage, and handlers expect an open budget. Each
 * handler reports problems by throwing; Run turns any TCliError, DbError or std::exception into
 * one message on stderr and exit code 1.
 */
#include "cli/cli_app.h"
#include "cli/cli_table.h"

#include "app/money.h"
#include "app/translator.h"
#include "app/user_prompt.h"
#include "app/version.h"
#include "cli/cli_parse.h"
#include "cli/cli_texts.h"
#include "domain/data_module.h"
#include "domain/display_format.h"
#include "report/budget_reports.h"
#include "report/chart_data.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Only these names are taken without a value. Any other "--name" takes the next argument as its
// value, so "--month 2012-03" sets an option, while "--csv" is a flag.
const QStringList kFlags = {QStringLiteral("csv"),       QStringLiteral("hold"),    QStringLiteral("twelve-months"),
                            QStringLiteral("yes"),       QStringLiteral("summary"), QStringLiteral("dry-run"),
                            QStringLiteral("help"),      QStringLiteral("version"), QStringLiteral("skip-unreadable"),
                            QStringLiteral("no-backup"), QStringLiteral("no-hold"), QStringLiteral("no-end"),
                            QStringLiteral("all"),       QStringLiteral("list")};

} // namespace

namespace cli {

// Schedule kinds in the order of the schedule type list.
const QStringList& ScheduleKinds() {
    // The position in this list is what AddSchedule turns into a schedule id, so reordering it
    // changes which schedules get stored.
    static const QStringList kinds = {
        QStringLiteral("random"),
        QStringLiteral("daily"),
        QStringLiteral("weekly"),
        QStringLiteral("bi-weekly"),
        QStringLiteral("semi-monthly"),
        QStringLiteral("every-three-weeks"),
        QStringLiteral("every-four-weeks"),
        QStringLiteral("monthly"),
        QStringLiteral("every-five-weeks"),
        QStringLiteral("every-six-weeks"),
        QStringLiteral("yearly"),
        QStringLiteral("every-two-months"),
        QStringLiteral("every-three-months"),
        QStringLiteral("every-four-months"),
        QStringLiteral("every-half-year"),
    };
    return kinds;
}

QDate ParseDate(const QString& text, const QString& option) {
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // Both the exact length and a real calendar day are required, so "2012-02-30" is refused;
    // option only names the option in the error message.
    if (text.size() != 10 || !d.isValid())
        throw TCliError(cliText(clt::BadDate).arg(option, text));
    return d;
}

double ParseAmount(const QString& text) {
    // Accepts only digits with up to four decimals after a point: "12.5" passes, while "-3",
    // "1,000", ".5" and "1.23456" are refused. Because signs and separators are excluded, the C
    // locale reads the value the same whatever the user's locale is.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]{1,4})?$"));
    if (!pattern.match(text).hasMatch())
        throw TCliError(cliText(clt::BadAmount).arg(text));
    const double value = QLocale::c().toDouble(text);
    if (!money::InRange(value))
        throw TCliError(money::OutOfRangeMessage(text));
    return value;
}

int ParseType(const QString& text, bool allowRefund) {
    if (text == u"expense")
        return ttExpense;
    if (text == u"income")
        return ttIncome;
    // Refund is accepted only where allowRefund is true; AddCategory passes false, so a category
    // is always expense or income.
    if (text == u"refund" && allowRefund)
        return ttRefund;
    throw TCliError(cliText(allowRefund ? clt::BadTypeOrRefund : clt::BadType).arg(text));
}

} // namespace cli

namespace {

// A stored date as the period table reads it: the first ten characters as an ISO date, nothing when
// they are none.
QDate StoredDate(const QString& text) {
    // The fast path checks for dashes at positions 4 and 7 and reads the digits by hand. Text such
    // as "2012-03-05 10:00" gives 5 March 2012, and "2012-13-01" gives an invalid date. Any other
    // shape falls through to Qt's ISO parser on the first ten characters.
    if (text.size() >= 10 && text.at(4) == u'-' && text.at(7) == u'-') {
        const auto digits = [&text](int from, int count) {
            int value = 0;
            for (int i = from; i < from + count; ++i) {
                // isDigit also accepts digits from other scripts, so the second test limits the
                // characters to ASCII 0 to 9; otherwise subtracting '0' would give a wrong value.
                if (!text.at(i).isDigit() || text.at(i).unicode() > u'9')
                    return -1;
                value = value * 10 + (text.at(i).unicode() - u'0');
            }
            return value;
        };
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y >= 0 && m >= 0 && d >= 0)
            return QDate(y, m, d); // invalid when it is no day of the calendar
    }
    return QDate::fromString(text.left(10), Qt::ISODate);
}

const QString kUsage = QStringLiteral(
    "usage: quillfen-cli [--budget FILE] [--password-file F] [--language CODE] COMMAND [OPTIONS]\n"
    "       quillfen-cli --help | -h | --version\n"
    "commands:\n"
    "  add-category --name N --type expense|income [--group G]\n"
    "  add --date YYYY-MM-DD --type expense|income|refund --amount A [--category NAME] [--notes T]\n"
    "  add-schedule --next YYYY-MM-DD [--end YYYY-MM-DD] --kind KIND --type expense|income|refund --amount A\n"
    "               [--category NAME] [--notes T] [--hold]\n"
    "  list --month YYYY-MM | --from YYYY-MM-DD --to YYYY-MM-DD\n"
    "  summary --month YYYY-MM [--twelve-months]\n"
    "  totals --month YYYY-MM\n"
    "  due\n"
    "  process-due --yes\n"
    "  export-csv --month YYYY-MM --out FILE [--summary]\n"
    "  import FILE [--date-order mdy|dmy] [--csv-separator C] [--csv-header ROW|none] [--dry-run]\n"
    "         [--csv-map date=0,payee=1,memo=2,amount=3,debit=4,credit=5,reference=6,category=7,checknum=8,\n"
    "                    debitcredit=9] [--skip-unreadable]\n"
    "         columns and ROW (the record holding the column names) count from 0; debitcredit is a column\n"
    "         saying debit or credit (DR/CR) for amounts written without sign. A row whose date or amount\n"
    "         cannot be read stops the import (nothing is stored) unless --skip-unreadable leaves it out.\n"
    "  set-password --new-password-file F   (an empty file F removes the password)\n"
    "  backup                               (prints the name of the copy)\n"
    "  compact\n"
    "  undo-import --list | undo-import [BATCH] --yes   (deletes the transactions of one import, the last\n"
    "         one without BATCH; transactions entered by hand or from schedules are never touched)\n"
    "  patterns                             (the learned category patterns, in the order they are tried)\n"
    "  report transactions|categories|categories-12-months|categories-by-color|summary --month YYYY-MM\n"
    "         --out FILE.pdf|.html|.odt [--paper letter|a4]\n"
    "  chart totals|expenses|category --month YYYY-MM [--category NAME] --out FILE.png|.svg\n"
    "        [--period month|year|12-months] [--by categories|groups] [--all] [--size WxH]\n"
    "%SCHEDULE%"
    "listing commands take --csv; schedule kinds: ");

QString Usage() {
    // Only the placeholder is filled in here. The text ends with "schedule kinds: ", so callers
    // must append the kind list themselves, as Run does.
    return QString(kUsage).replace(QStringLiteral("%SCHEDULE%"), TCliApp::ScheduleUsage());
}

// The first line of a password file (a trailing line break is not part of the password).
QString ReadPasswordFile(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw TCliError(cliText(clt::CannotReadPasswordFile).arg(name, f.errorString()));
    QString password = QString::fromUtf8(f.readAll());
    // Strips every trailing CR and LF, however many there are. Line breaks inside the text are
    // kept. An empty file gives an empty password.
    while (password.endsWith(u'\n') || password.endsWith(u'\r'))
        password.chop(1);
    return password;
}

QString CellText(const TMemoryTable& t, int row, int field) {
    const QVariant v = t.Value(row, field);
    if (v.isNull())
        return QString();
    // Money cells hold integer stored units and go straight to PlainAmount. Float cells are first
    // turned into those units by ShownUnits. A null cell of any kind prints as an empty string.
    switch (t.Field(field).Kind) {
    case TFieldKind::Money:
        return display::PlainAmount(v.toLongLong());
    case TFieldKind::Date:
        return v.toDate().toString(Qt::ISODate);
    case TFieldKind::Float:
        return display::PlainAmount(display::ShownUnits(v.toDouble()));
    default:
        return v.toString();
    }
}

} // namespace

using cli::ParseAmount;
using cli::ParseDate;
using cli::ParseType;

TCliApp::TCliApp() = default;
TCliApp::~TCliApp() = default;

int TCliApp::Run(const QStringList& arguments) {
    QTextStream err(stderr);
    // Set before anything else, so that any question raised by the data module goes to this
    // program's host.
    SetUserPrompt(&FHost);
    try {
        Parse(arguments);
        // Help and version are honoured only when the argument list is complete; a trailing option
        // without a value is reported instead, once the language is known.
        if (FOptionWithoutValue.isEmpty() && Flag(QStringLiteral("version"))) {
            QTextStream(stdout) << "quillfen-cli " << QStringLiteral(QUILLFEN_VERSION) << Qt::endl;
            return 0;
        }
        if (FOptionWithoutValue.isEmpty() && (Flag(QStringLiteral("help")) || FCommand == u"help")) {
            QTextStream(stdout) << Usage() << cli::ScheduleKinds().join(u' ') << Qt::endl;
            return 0;
        }
        // With no command and no help request, the usage goes to stderr and the exit code is 1.
        if (FOptionWithoutValue.isEmpty() && FCommand.isEmpty()) {
            err << Usage() << cli::ScheduleKinds().join(u' ') << Qt::endl;
            return 1;
        }
        // Every message from here on is in the chosen language, the errors of the command line too.
        UseLanguage();
        if (!FOptionWithoutValue.isEmpty())
            throw TCliError(cliText(clt::OptionNeedsValue).arg(FOptionWithoutValue));
        return Execute();
    } catch (const TCliError& e) {
        err << "quillfen-cli: " << QString::fromStdString(e.what()) << Qt::endl;
    } catch (const store::DbError& e) {
        err << "quillfen-cli: " << e.message() << Qt::endl;
    } catch (const std::exception& e) {
        err << "quillfen-cli: " << QString::fromStdString(e.what()) << Qt::endl;
    }
    return 1;
}

QString TCliApp::CommandOf(const QStringList& arguments) {
    // Parses into a throwaway instance, so nothing is opened and no language is set. The result is
    // empty when parsing throws or when an option lacks its value.
    TCliApp app;
    try {
        app.Parse(arguments);
    } catch (const TCliError&) {
        return QString();
    }
    return app.FOptionWithoutValue.isEmpty() ? app.FCommand : QString();
}

void TCliApp::Parse(const QStringList& arguments) {
    // For example, "--budget b.db list --month 2012-03 extra" gives the options budget and month,
    // the command "list" and the positional word "extra". "-h" counts as --help; a value is taken
    // as it stands, even when it starts with "--".
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == u"-h") {
            FFlags << QStringLiteral("help");
        } else if (a.startsWith(QLatin1String("--"))) {
            const QString name = a.mid(2);
            if (kFlags.contains(name)) {
                FFlags << name;
                continue;
            }
            if (i + 1 >= arguments.size()) {
                // Reported once the language is chosen (an earlier --language still counts).
                FOptionWithoutValue = a;
                // Parsing stops here; nothing after an option without a value is examined.
                break;
            }
            FOptions.insert(name, arguments.at(++i));
        } else if (FCommand.isEmpty()) {
            FCommand = a;
        } else {
            FArguments << a;
        }
    }
}

QString TCliApp::Option(const QString& name, bool required) const {
    // A missing optional option reads as an empty string, so to callers an empty value and an
    // absent option look alike.
    if (required && !FOptions.contains(name))
        throw TCliError(cliText(clt::CommandNeedsOption).arg(FCommand, name));
    return FOptions.value(name);
}

// The language of quillfen-cli's own messages and of the texts the data module, the reports and the
// charts write (column titles, the names of the special categories and schedule kinds): --language
// CODE, else the setting "language" the program keeps. Nothing is saved. The data module is made
// here, for its settings; the budget file is opened later, by OpenBudget.
void TCliApp::UseLanguage() {
    FDm = std::make_unique<Tdm>(&FHost);
    TLingvarTranslator& translator = Translator();
    translator.Translate(CliTextSection());
    translator.Translate(ReportTextSection());
    translator.Translate(charts::ChartTextSection());
    // Each run starts from the user's locale, as the program does.
    if (translator.Language() != translator.GetDefaultAvailableLanguage())
        translator.SetLanguage(translator.GetDefaultAvailableLanguage());
    FDm->ApplySavedLanguage();
    if (!FOptions.contains(QStringLiteral("language")))
        return;
    const QString code = Option(QStringLiteral("language")).trimmed().toLower();
    // The default language needs no translation file, so it is accepted without the availability
    // check.
    if (code == TLingvarTranslator::kDefaultLanguage) {
        translator.SetLanguage(code);
        return;
    }
    if (!translator.IsTranslationAvailable(code))
        throw TCliError(cliText(clt::NoTranslation).arg(code));
    translator.SetLanguage(code);
}

// The one place where the budget file is chosen and opened: the --budget file (created with the
// full schema when it does not exist yet, encrypted with the --password-file password) or the file
// the settings name, as the GUI opens it. A dry run opens without writing anything.
void TCliApp::OpenBudget() {
    const bool withPassword = FOptions.contains(QStringLiteral("password-file"));
    const QString password = withPassword ? ReadPasswordFile(Option(QStringLiteral("password-file"))) : QString();
    // Read-only mode is set before the file is chosen, so a dry run can neither create a file nor
    // use the path that may create one.
    FDm->SetReadOnly(Flag(QStringLiteral("dry-run")));
    FDm->UsePassword(password);
    const QString budget = Option(QStringLiteral("budget"));
    // A dry run without --budget needs the default file to exist already, because read-only mode
    // cannot create it.
    if (budget.isEmpty() && FDm->ReadOnly()) {
        const QString name = FDm->GetDefaultBudgetFileName();
        if (name.isEmpty() || !QFileInfo::exists(name))
            throw TCliError(cliText(clt::NoBudgetFileForDryRun));
        FDm->SetCurrentBudgetFile(BudgetFileEntry(name));
    } else if (budget.isEmpty()) {
        FDm->SetCurrentBudgetFile(FDm->GetBudgetFileToLoad());
    } else {
        const QString path = QFileInfo(budget).absoluteFilePath();
        // A new file is created with the given password only when the path does not exist; an
        // existing file is opened as it is.
        if (!QFileInfo::exists(path) && !FDm->CreateDataBaseFile(path, password))
            throw TCliError(cliText(clt::CannotCreateBudgetFile).arg(path));
        FDm->SetCurrentBudgetFile(BudgetFileEntry(path));
    }
    if (!FDm->CurrentBudgetFile())
        throw TCliError(cliText(clt::NoBudgetFileToOpen));
    const QString file = FDm->CurrentBudgetFile()->FileName;
    // A password for a plain file would be ignored, and the script would believe the file protected.
    if (!password.isEmpty() && store::Database::LooksLikePlainDatabase(file))
        throw TCliError(cliText(clt::NotProtected).arg(file));
    FDm->InitData();
    if (!FDm->CheckConnection()) {
        // A failed password with --password-file means the wrong password was given; without that
        // option it means the file is protected and none was given.
        if (FDm->IsPasswordFailed() && withPassword)
            throw TCliError(cliText(clt::WrongPassword).arg(file));
        if (FDm->IsPasswordFailed())
            throw TCliError(cliText(clt::IsProtected).arg(file));
        throw TCliError(cliText(clt::CannotOpen).arg(file));
    }
}

// The list's entry for a file, so that backups follow its history; a file not on the list gets an
// entry for this run only, under an alias no other entry uses (the list is not saved).
TBudgetFile* TCliApp::BudgetFileEntry(const QString& path) {
    // Reloads the list each time. canonicalFilePath is empty for a path that does not exist, so
    // only an exact name match counts then.
    FDm->LoadBudgetFiles();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const auto& entry : FDm->BudgetFiles())
        if (entry->FileName == path ||
            (!canonical.isEmpty() && QFileInfo(entry->FileName).canonicalFilePath() == canonical))
            return entry.get();
    return FDm->AppendBudgetFile(
        std::make_unique<TBudgetFile>(path, FDm->MakeUniqueAlias(QFileInfo(path).completeBaseName())));
}

int TCliApp::Execute() {
    using Handler = void (TCliApp::*)();
    static const QMap<QString, Handler> handlers = {
        {QStringLiteral("add-category"), &TCliApp::AddCategory},
        {QStringLiteral("add"), &TCliApp::AddTransaction},
        {QStringLiteral("add-schedule"), &TCliApp::AddSchedule},
        {QStringLiteral("list"), &TCliApp::List},
        {QStringLiteral("summary"), &TCliApp::Summary},
        {QStringLiteral("totals"), &TCliApp::Totals},
        {QStringLiteral("export-csv"), &TCliApp::ExportCsv},
        {QStringLiteral("import"), &TCliApp::Import},
        {QStringLiteral("set-password"), &TCliApp::SetPassword},
        {QStringLiteral("backup"), &TCliApp::Backup},
        {QStringLiteral("compact"), &TCliApp::Compact},
        {QStringLiteral("list-schedules"), &TCliApp::ListSchedules},
        {QStringLiteral("edit-schedule"), &TCliApp::EditSchedule},
        {QStringLiteral("delete-schedule"), &TCliApp::DeleteSchedule},
        {QStringLiteral("delete"), &TCliApp::BulkDelete},
        {QStringLiteral("undo-import"), &TCliApp::UndoImport},
        {QStringLiteral("patterns"), &TCliApp::Patterns},
    };
    const bool due = FCommand == u"due" || FCommand == u"process-due";
    const bool draws = CommandDraws(FCommand);
    // due, process-due and the drawing commands have no entry in the map; they are recognised
    // separately and called below.
    if (!handlers.contains(FCommand) && !due && !draws)
        throw TCliError(cliText(clt::UnknownCommand).arg(FCommand));
    // Every argument check runs before OpenBudget, so a bad command line never opens or creates a
    // budget file. CheckScheduleArguments returns true when it accepted the positional words. Only
    // commands with no check of their own reject extra positional words here.
    if (FCommand == u"import")
        CheckImportArguments();
    else if (CommandDraws(FCommand))
        CheckDrawArguments();
    else if (FCommand == u"undo-import")
        CheckUndoImportArguments();
    else if (CheckScheduleArguments())
        ;
    else if (!FArguments.isEmpty())
        throw TCliError(cliText(clt::UnexpectedArgument).arg(FArguments.first()));
    CheckFileCommandArguments();
    // Without --yes the error comes before the budget is opened, so process-due changes nothing.
    if (FCommand == u"process-due" && !Flag(QStringLiteral("yes")))
        throw TCliError(cliText(clt::ProcessDueNeedsYes));
    OpenBudget();
    if (due)
        Due(FCommand == u"process-due");
    else if (draws)
        FCommand == u"report" ? Report() : Chart();
    else
        (this->*handlers.value(FCommand))();
    return 0;
}

int TCliApp::CategoryFor(int transactionType) const {
    const QString name = Option(QStringLiteral("category"));
    // A blank name means no category and gives id 0.
    if (name.trimmed().isEmpty())
        return 0;
    const auto c = FDm->FindCategoryByName(name);
    if (!c)
        throw TCliError(cliText(clt::UnknownCategory).arg(name));
    // An income category goes only with an income transaction. Expense and refund transactions
    // need a category that is not income, so "--type refund --category Salary" fails when Salary
    // is an income category.
    if ((c->CategoryType == ctIncomeCategory) != (transactionType == ttIncome))
        throw TCliError(
            cliText(c->CategoryType == ctIncomeCategory ? clt::IsIncomeCategory : clt::IsExpenseCategory).arg(c->Name));
    return c->Id;
}

void TCliApp::AddCategory() {
    TCategory c;
    c.Name = Option(QStringLiteral("name"), true).trimmed();
    c.CategoryType = ParseType(Option(QStringLiteral("type"), true), false);
    c.GroupName = Option(QStringLiteral("group")).trimmed();
    if (c.Name.isEmpty())
        throw TCliError(cliText(clt::CategoryNeedsName));
    // Name and group are each limited to 31 characters, counted after trimming.
    if (c.Name.size() > 31 || c.GroupName.size() > 31)
        throw TCliError(cliText(clt::NamesTooLong));
    if (FDm->CheckCategoryNameExists(c.Name))
        throw TCliError(cliText(clt::CategoryExists).arg(c.Name));
    // Prints whatever AddCategory returns, so a script can read the result from stdout.
    QTextStream(stdout) << FDm->AddCategory(c, false) << Qt::endl;
}

void TCliApp::AddTransaction() {
    TTransaction t;
    t.Date = ParseDate(Option(QStringLiteral("date"), true), QStringLiteral("date"));
    t.TransactionType = ParseType(Option(QStringLiteral("type"), true), true);
    const double amount = ParseAmount(Option(QStringLiteral("amount"), true));
    (t.TransactionType == ttExpense ? t.AmountOut : t.AmountIn) = amount;
    t.Category = CategoryFor(t.TransactionType);
    t.Notes = Option(QStringLiteral("notes"));
    if (t.Notes.size() > 200)
        throw TCliError(cliText(clt::NotesTooLong));
    QTextStream(stdout) << FDm->AddTransactionToDB(t) << Qt::endl;
}

void TCliApp::AddSchedule() {
    TSchedule s;
    s.Date = ParseDate(Option(QStringLiteral("next"), true), QStringLiteral("next"));
    if (FOptions.contains(QStringLiteral("end")))
        s.EndDate = ParseDate(Option(QStringLiteral("end")), QStringLiteral("end"));
    const QString kind = Option(QStringLiteral("kind"), true);
    const int index = cli::ScheduleKinds().indexOf(kind);
    if (index < 0)
        throw TCliError(cliText(clt::BadKind).arg(kind, cli::ScheduleKinds().join(u' ')));
    // The first kind, "random", is stored as 6; every other index is mapped by
    // GetScheduleIdByIndex.
    s.ScheduleType = index == 0 ? 6 : Tdm::GetScheduleIdByIndex(index);
    s.TransactionType = ParseType(Option(QStringLiteral("type"), true), true);
    const double amount = ParseAmount(Option(QStringLiteral("amount"), true));
    (s.TransactionType == ttExpense ? s.AmountOut : s.AmountIn) = amount;
    s.Category = CategoryFor(s.TransactionType);
    s.Notes = Option(QStringLiteral("notes"));
    if (s.Notes.size() > 200)
        throw TCliError(cliText(clt::NotesTooLong));
    s.Hold = Flag(QStringLiteral("hold"));
    QTextStream(stdout) << FDm->AddScheduleToDB(s) << Qt::endl;
}

void TCliApp::SetMonth(const QString& month) {
    // "2012-03" is parsed as "2012-03-01". The length check refuses forms such as "2012-3" or
    // "2012-03-15" even if they would parse.
    const QDate d = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (month.size() != 7 || !d.isValid())
        throw TCliError(cliText(clt::BadMonth).arg(month));
    FDm->UpdateMonth(d);
}

void TCliApp::List() {
    if (FOptions.contains(QStringLiteral("month"))) {
        SetMonth(Option(QStringLiteral("month")));
    } else {
        const QDate from = ParseDate(Option(QStringLiteral("from"), true), QStringLiteral("from"));
        const QDate to = ParseDate(Option(QStringLiteral("to"), true), QStringLiteral("to"));
        FDm->UpdateDays(from, to);
    }
    // Straight from the budget file to the output, as the period table would show them (no search
    // text and no sort of the grid apply here): a month of a large file is printed without being
    // held in a table first.
    TCliTable table({QStringLiteral("tid"), QStringLiteral("tdate"), QStringLiteral("name"), QStringLiteral("notes"),
                     QStringLiteral("inflow"), QStringLiteral("outflow"), QStringLiteral("atid"),
                     QStringLiteral("catid"), QStringLiteral("typeid"), QStringLiteral("reference"),
                     QStringLiteral("account")},
                    Flag(QStringLiteral("csv")));
    // When no statement is returned, only the header is printed. The column numbers read below
    // must stay in the same order as the header above.
    if (auto st = FDm->GetPeriodRows()) {
        const auto number = [&st](int column) {
            // A NULL id prints as an empty cell rather than 0.
            return st->IsNull(column) ? QString() : QString::number(st->Int64(column));
        };
        while (st->Step()) {
            const QString tid = QString::number(st->Int64(0));
            const QString date = display::IsoDate(StoredDate(st->Text(1)));
            const QString name = st->Text(2);
            const QString notes = st->Text(3);
            // inflow and outflow are read as integers in stored units, the same form CellText uses
            // for Money fields.
            const QString in = display::PlainAmount(st->Int64(4));
            const QString out = display::PlainAmount(st->Int64(5));
            const QString atid = number(6);
            const QString catid = number(7);
            const QString type = number(8);
            const QString reference = st->Text(9);
            const QString account = st->Text(10);
            table.AddRow({tid, date, name, notes, in, out, atid, catid, type, reference, account});
        }
    }
    table.Finish();
}

void TCliApp::Summary() {
    SetMonth(Option(QStringLiteral("month"), true));
    FDm->RefreshCategories();
    if (Flag(QStringLiteral("twelve-months"))) {
        // The same summary with the longer range of the twelve-month report.
        FDm->RefreshParameter(*FDm->quCategories(), ":from_date", FDm->quLast12MonthsReport()->Param(":from_date"));
        FDm->OpenReportDataSet(*FDm->quCategories());
    }
    Print(*FDm->quCategories(),
          {QStringLiteral("catid"), QStringLiteral("ctypeid"), QStringLiteral("groupname"), QStringLiteral("name"),
           QStringLiteral("tcount"), QStringLiteral("inflow"), QStringLiteral("outflow"), QStringLiteral("inflowYTD"),
           QStringLiteral("outflowYTD"), QStringLiteral("YTDNet")});
}

void TCliApp::Totals() {
    SetMonth(Option(QStringLiteral("month"), true));
    FDm->RefreshActualTotals();
    FDm->RefreshExpectedTotals();
    const auto amount = [](double v) { return display::PlainAmount(display::ShownUnits(v)); };
    PrintRows(
        {QStringLiteral("TotalIn"), QStringLiteral("TotalOut"), QStringLiteral("NetIncome"),
         QStringLiteral("RunningTotal"), QStringLiteral("ExpectedIn"), QStringLiteral("ExpectedOut")},
        {{amount(FDm->Period().TotalIn), amount(FDm->Period().TotalOut), amount(FDm->Period().NetIncome),
          amount(FDm->Period().RunningTotal), amount(FDm->Period().ExpectedIn), amount(FDm->Period().ExpectedOut)}});
}

void TCliApp::Due(bool store) {
    std::vector<std::unique_ptr<TTransaction>> proposals;
    // Each proposal is only collected here; nothing is stored unless store is true.
    FDm->TryProcessSchedule([&proposals](std::unique_ptr<TTransaction> t) { proposals.push_back(std::move(t)); });
    if (store) {
        // One commit for the whole approval: all of it is stored, or (an error) none of it.
        std::vector<TTransaction*> list;
        for (const auto& t : proposals)
            list.push_back(t.get());
        // The rows below are built after storing, so when store is true each proposal's Id is
        // filled and can head the row.
        FDm->AddScheduledTransactions(list);
    }
    QList<QStringList> rows;
    for (const auto& t : proposals) {
        QStringList row{QString::number(t->AutoId),
                        t->Date.toString(Qt::ISODate),
                        FDm->GetCategoryNameById(0, t->Category),
                        t->Notes,
                        display::PlainAmount(display::ShownUnits(t->AmountIn)),
                        display::PlainAmount(display::ShownUnits(t->AmountOut)),
                        QString::number(t->TransactionType)};
        if (store)
            row.prepend(QString::number(t->Id));
        rows << row;
    }
    QStringList header{QStringLiteral("atid"),  QStringLiteral("tdate"),  QStringLiteral("name"),
                       QStringLiteral("notes"), QStringLiteral("inflow"), QStringLiteral("outflow"),
                       QStringLiteral("typeid")};
    if (store)
        header.prepend(QStringLiteral("tid"));
    PrintRows(header, rows);
}

void TCliApp::ExportCsv() {
    SetMonth(Option(QStringLiteral("month"), true));
    const QString out = Option(QStringLiteral("out"), true);
    // Written beside the target and renamed over it, so a failed export never leaves half a file.
    const QString part = out + QStringLiteral(".part");
    QFile::remove(part);
    try {
        if (Flag(QStringLiteral("summary"))) {
            FDm->RefreshCategories();
            FDm->ExportCategoriesSummaryToFile(FDm->Period().FromDate, part);
        } else {
            FDm->RefreshTransactions();
            FDm->ExportTransactionsToFile(part);
        }
    } catch (...) {
        // On any error the partial file is removed and the error is passed on to Run.
        QFile::remove(part);
        throw;
    }
    // The target is removed first because QFile::rename does not replace an existing file.
    QFile::remove(out);
    if (!QFile::rename(part, out)) {
        QFile::remove(part);
        throw TCliError(cliText(clt::CannotWrite).arg(out));
    }
}

// set-password, backup and compact work on an existing file and make none.
void TCliApp::CheckFileCommandArguments() {
    if (FCommand != u"set-password" && FCommand != u"backup" && FCommand != u"compact")
        return;
    // --budget must name an existing file here; OpenBudget would otherwise create a new, empty
    // one.
    const QString budget = Option(QStringLiteral("budget"));
    if (!budget.isEmpty() && !QFileInfo::exists(budget))
        throw TCliError(cliText(clt::NoBudgetFile).arg(budget));
    if (FCommand == u"set-password")
        ReadPasswordFile(Option(QStringLiteral("new-password-file"), true));
}

void TCliApp::SetPassword() {
    const QString newPassword = ReadPasswordFile(Option(QStringLiteral("new-password-file"), true));
    if (!FDm->SetDBPassword(newPassword))
        throw TCliError(cliText(clt::PasswordNotChanged).arg(FDm->GetDBFileName()));
}

void TCliApp::Backup() {
    QString copy;
    // When it succeeds, DoBackup writes the name of the copy into copy.
    if (!FDm->DoBackup(true, &copy))
        throw TCliError(cliText(clt::NoBackupCopy).arg(FDm->GetDBFileName()));
    QTextStream(stdout) << copy << Qt::endl;
}

void TCliApp::Compact() {
    if (!FDm->CompactDatabase())
        throw TCliError(cliText(clt::NotCompacted).arg(FDm->GetDBFileName()));
}

void TCliApp::Print(const TMemoryTable& table, const QStringList& fields) {
    QList<QStringList> rows;
    std::vector<int> columns;
    for (const QString& f : fields)
        columns.push_back(table.FieldIndex(f));
    for (int row = 0; row < table.RecordCount(); ++row) {
        QStringList cells;
        for (const int c : columns)
            cells << CellText(table, row, c);
        rows << cells;
    }
    PrintRows(fields, rows);
}

void TCliApp::PrintRows(const QStringList& header, const QList<QStringList>& rows) {
    // Whatever was written through Qt's streams goes out first.
    std::fflush(stdout);
    TCliTable table(header, Flag(QStringLiteral("csv")));
    for (const QStringList& row : rows)
        table.AddRow(row);
    table.Finish();
}
