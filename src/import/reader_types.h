#pragma once

#include "import/parsed_model.h"

#include <QChar>
#include <QList>
#include <QString>

#include <functional>

// What the three statement readers share: their callbacks, options, problem reports and result.

// loadmode 0 once at the start, 1 with the number of transactions completed so far before each
// step (false stops the reading as if the file had ended), 2 once at the end, also after a failure.
using TLoadCallback = std::function<bool(int loadmode, int progress)>;
// One completed transaction.
using TImportItemCallback = std::function<void(const TParsedTransactionPtr& T)>;
// The reader starts the file again with another date order: everything received so far is void.
using TImportResetCallback = std::function<void()>;

struct TReaderCallbacks {
    TLoadCallback LoadCallback;
    TImportItemCallback ViewCallback;
    TImportResetCallback ResetCallback;
    // False: the result does not keep the transactions (TImportResult::Transactions stays empty) and
    // each is handed to ViewCallback as soon as it is complete, so a caller that deals with them one
    // by one reads a file of any size in the memory of a few transactions. What needs the whole file
    // is then left out: the OFX reader fills no running balance and no security name.
    bool KeepTransactions = true;
};

// Column choices for a CSV file; -1 = not used. Column numbers are 0-based.
struct TCSVColumnMap {
    int DateField = -1;
    int AccountField = -1; // offered to the user; the reader does not use it
    int CheckNumField = -1;
    bool TwoAmountFields = false;
    int AmountInField = -1;     // the amount, or money in with two amount columns
    int AmountOutField = -1;    // money out (two amount columns only)
    int Description1Field = -1; // read into Payee
    int Description2Field = -1; // read into Memo
    int ReferenceField = -1;
    int CategoryField = -1;
    // A column telling money in from money out when the amounts are written without sign
    // ("debit"/"credit", "DR"/"CR"); -1 when the amounts carry their own sign.
    int DebitCreditField = -1;
};

struct TImportOptions {
    // "m/d/y", "d/m/y" or "y/m/d": the order the QIF and CSV readers start with.
    QString DateFormat = QStringLiteral("m/d/y");
    // CSV only. A null separator is found from the file (";", ",", tab or "|", whichever splits
    // its first lines alike), else the regional list separator.
    QChar Separator;
    TCSVColumnMap Columns;
    // The decimal mark of the CSV amounts; null = decided from the file's amounts.
    QChar DecimalSeparator;
    // 0-based record holding the column names; -1 = found automatically (lines before it, such as
    // an account summary, are skipped); -2 = the file has no header row.
    int HeaderRow = -1;
};

struct TImportProblem {
    qint64 Line = 0; // 1-based line of the file, 0 when it concerns the whole file
    QString Message;
    // The transaction at Line was left out of the result because its date or amount could not be
    // read; it is never handed on with a made-up date or amount.
    bool RowLeftOut = false;
};

struct TImportResult {
    // False when the file could not be read (see Error): then there are no transactions, and any
    // the reader handed to ViewCallback before it found out are void. The problems say what parts
    // of a readable file were skipped or left out.
    bool Ok = true;
    QString Error;
    bool Cancelled = false;
    // The transactions handed to ViewCallback in the last pass, in order; they keep their accounts.
    std::vector<TParsedTransactionPtr> Transactions;
    QList<TImportProblem> Problems;
    // The transactions left out because their date or amount could not be read, listed among the
    // problems or not (the list is capped).
    int LeftOut = 0;
    QString Encoding;
    int Restarts = 0;

    // The accounts of the transactions, in the order of their first transaction.
    QList<TParsedAccountPtr> Accounts() const;
};
