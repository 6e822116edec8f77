#pragma once

#include "cli/cli_host.h"

#include <QMap>
#include <QStringList>

#include <memory>
#include <stdexcept>

class Tdm;
class TBudgetFile;
class TMemoryTable;

// Bad input on the command line: reported as one line on stderr, exit code 1.
class TCliError : public std::runtime_error {
public:
    explicit TCliError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// quillfen-cli [--budget FILE] [--password-file F] COMMAND [OPTIONS]
class TCliApp {
public:
    TCliApp();
    ~TCliApp();
    // Runs one command line (without the program name); returns the exit code.
    int Run(const QStringList& arguments);
    // The command word of a command line ("" when there is none or the line does not parse).
    static QString CommandOf(const QStringList& arguments);
    // Whether a command draws (reports and charts), so that the program needs the GUI's font and
    // painting machinery, offscreen when there is no display (cli_reports.cpp).
    static bool CommandDraws(const QString& command);
    // The usage lines of the commands of cli_schedule.cpp.
    static QString ScheduleUsage();

private:
    void Parse(const QStringList& arguments);
    QString Option(const QString& name, bool required = false) const;
    bool Flag(const QString& name) const { return FFlags.contains(name); }
    void OpenBudget();
    // Makes the data module (without opening a budget file) and chooses the language of the texts.
    void UseLanguage();
    int Execute();

    void AddCategory();
    void AddTransaction();
    void AddSchedule();
    // Commands on schedules and on a range of transactions (cli_schedule.cpp).
    void ListSchedules();
    void EditSchedule();
    void DeleteSchedule();
    void BulkDelete();
    // Checks the words after edit-schedule and delete-schedule (the schedule's key) and what delete
    // needs; false for the other commands.
    bool CheckScheduleArguments();
    int ScheduleKey() const;
    void List();
    void Summary();
    void Totals();
    void Due(bool store);
    void ExportCsv();
    void Import(); // cli_import.cpp
    void Report(); // cli_reports.cpp
    void Chart();  // cli_reports.cpp
    void CheckDrawArguments();
    void CheckImportArguments();
    // Import batches and learned patterns (cli_import_batches.cpp).
    void UndoImport();
    void CheckUndoImportArguments();
    void Patterns();
    // Commands on the budget file as a whole.
    void SetPassword();
    void Backup();
    void Compact();
    void CheckFileCommandArguments();
    TBudgetFile* BudgetFileEntry(const QString& path);

    int CategoryFor(int transactionType) const;
    void SetMonth(const QString& month);
    // Prints the visible rows of a table: aligned, or as CSV with --csv.
    void Print(const TMemoryTable& table, const QStringList& fields);
    void PrintRows(const QStringList& header, const QList<QStringList>& rows);

    TCliHost FHost;
    std::unique_ptr<Tdm> FDm;
    QString FCommand;
    QStringList FArguments; // words after the command (the statement file of import)
    QMap<QString, QString> FOptions;
    QStringList FFlags;
    QString FOptionWithoutValue; // the last word of the line when it is an option that needs a value
};
