#pragma once

// The records that pass between the data module, the dialogs, the main window and the import
// windows. They know nothing of the database; the data module copies them to and from rows.

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

struct TParsedTransaction; // a bank statement record, see import/parsed_model.h

// A colour as the budget file has always stored it: 0x00BBGGRR for a plain colour (red in the lowest
// byte), or a system colour 0xFF0000nn whose low byte is the system colour index. The GUI turns it
// into a QColor; the core only reads and writes its text.
using TColor = qint32;
inline constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
inline constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clBlack = 0x00000000;

inline bool IsSystemColor(TColor c) { return (static_cast<quint32>(c) >> 24) == 0xFF; }
// A plain colour as 0xRRGGBB (QColor's order), and back.
inline quint32 ColorToRgb(TColor c) {
    const auto v = static_cast<quint32>(c);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}
inline TColor RgbToColor(quint32 rgb) {
    return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}
// The colour's standard name ("clWindow", "clRed") or "$" and eight hexadecimal digits.
QString ColorToString(TColor c);
// Reads a name of the standard table, "$hex", "0xhex" or a decimal number; false (c unchanged) else.
bool StringToColor(const QString& text, TColor& c);

enum TViewEntity { veTransactions = 0, veCategories = 1, veTransCat = 2, veSchedule = 3, veTransactionsView = 4 };

// Transaction types (column typeid) and category types.
inline constexpr int ttExpense = 1;
inline constexpr int ttIncome = 2;
inline constexpr int ttRefund = 3;
inline constexpr int ctExpenseCategory = 1;
inline constexpr int ctIncomeCategory = 2;

class TBaseTransaction {
public:
    virtual ~TBaseTransaction() = default;

    qint32 Id = 0;            // tid / atid; 0 while not stored
    QDate Date;               // tdate / tnext (an invalid date is the zero date)
    qint32 TransactionType = 0;
    double AmountIn = 0;
    double AmountOut = 0;
    qint32 Category = 0;      // catid; 0 = "Unknown"
    QString ImportedCategory; // category name read from a statement; import only
    QString Notes;
    // The statement record this transaction was made from; held only during import, and released
    // with the transaction.
    std::shared_ptr<TParsedTransaction> ParsedTransaction;

    // The key and date columns of the record's table.
    virtual QString IdField() const = 0;
    virtual QString DateField() const = 0;

protected:
    TBaseTransaction() = default;
    TBaseTransaction(const TBaseTransaction&) = default;
    TBaseTransaction& operator=(const TBaseTransaction&) = default;
};

class TTransaction : public TBaseTransaction {
public:
    qint32 AutoId = 0;         // atid of the schedule that produced it
    qint32 AutoScheduleId = 0; // schedule type of that schedule; proposals only, not stored
    QString Reference;         // bank reference (63 characters stored)
    QString AccountName;       // statement account; import only
    quint8 AccountType = 0;    // statement account type; import only
    qint32 AlreadyAdded = 0;   // import state: 0 not examined, 1 duplicate of a stored reference, 2 new

    QString IdField() const override { return QStringLiteral("tid"); }
    QString DateField() const override { return QStringLiteral("tdate"); }
};

class TSchedule : public TBaseTransaction {
public:
    QDate EndDate;          // invalid = no end date (NULL in schedule.tend)
    qint32 ScheduleType = 0; // code 0..14; 6 has no automatic dates
    bool Hold = false;

    QString IdField() const override { return QStringLiteral("atid"); }
    QString DateField() const override { return QStringLiteral("tnext"); }
};

class TCategory {
public:
    qint32 Id = 0; // 0 "Unknown", -1 "Add new..."
    QString Name;
    qint32 CategoryType = 0;
    TColor Color = clWindowText;
    TColor BackColor = clWindow;
    TColor BackColorDefault = clWindow;
    QString GroupName;
};

class TBudgetFile {
public:
    TBudgetFile() = default;
    TBudgetFile(QString fileName, QString alias) : FileName(std::move(fileName)), Alias(std::move(alias)) {}
    QString FileName;
    QString Alias;
};

struct TDailyTotal {
    qint32 Day = 0;
    double Income = 0;
    double Expense = 0;
    double Refund = 0;
};

class TDailyTotals {
public:
    TDailyTotal& Add(int aDay);
    // The first item for the day, or nullptr.
    const TDailyTotal* GetTotal(int aDay) const;
    TDailyTotal* GetTotal(int aDay);
    double GetTotalIncome(int aDay) const;
    double GetTotalExpense(int aDay) const;
    double GetTotalRefund(int aDay) const;
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    const TDailyTotal& Item(int i) const { return FItems.at(static_cast<size_t>(i)); }

private:
    std::vector<TDailyTotal> FItems;
};

struct TCategoryImportPattern {
    qint32 Id = 0;
    quint8 PatternType = 1;
    QString Pattern;
    qint32 Category = 0;
    qint32 Order = 0;
};

class TCategoryImportPatterns {
public:
    TCategoryImportPattern& Add();
    TCategoryImportPattern& Insert(int index);
    int Count() const { return static_cast<int>(FItems.size()); }
    TCategoryImportPattern& Item(int i) { return FItems.at(static_cast<size_t>(i)); }
    const TCategoryImportPattern& Item(int i) const { return FItems.at(static_cast<size_t>(i)); }
    void Delete(int i) { FItems.erase(FItems.begin() + i); }
    void Clear() { FItems.clear(); }

private:
    std::vector<TCategoryImportPattern> FItems;
};
