#pragma once

#include <QWidget>

#include <functional>

class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TAmountEdit;
class TCategoryCombo;
class Tdm;
class TTransaction;

// What the quick entry asks of the window it sits in.
class IQuickEntryHost {
public:
    virtual ~IQuickEntryHost() = default;
    virtual bool EnsureConnection() = 0;
    virtual bool ConfirmAmount(double aValue, const QString& aLabel, const QString& aTitle) = 0;
    virtual void ClearTransactionsSelection() = 0;
    // Stores t and shows it in the period view; true when stored.
    virtual bool AddTransaction(TTransaction& t) = 0;
    // The new-category dialog for the combo's type; the new category's id, or 0.
    virtual int AddCategoryToComboBox(TCategoryCombo* cbControl, int aType) = 0;
    virtual void EditCategoryById(int catid) = 0;
    virtual void DeleteCategoryById(int catid) = 0;
    // Runs a command on the window's error path.
    virtual bool RunCommand(const std::function<void()>& command) = 0;
};

// The sidebar's quick entry of a transaction (page tsAddTransaction): type, date, category, notes and
// amount, stored with "Add Transaction" or Enter in the amount without opening a dialog.
class TQuickEntryPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxNotes = 200;

    TQuickEntryPanel(IQuickEntryHost& host, Tdm& dm, QWidget* parent = nullptr);

    // 2 income, 3 refund, else 1 expense.
    int GetEntryType() const;
    // The radio buttons' shared click handler: shows the category list of the button's type, keeping
    // the chosen category when the list stays the same.
    void TypeClicked(QRadioButton* rb);
    // Checks the given radio button (one of this panel's) and runs its handler.
    void rbClicked(QRadioButton* rb);

    QDate Date() const;
    void SetDate(const QDate& date);
    double Amount() const;
    QString Notes() const;
    // After a transaction was stored: amount 0 and empty notes, ready for the next one.
    void ClearEntry();

    // "Add Transaction".
    void btAddTransactionClick();

    int lastFirstItemIndex = -1;

    QRadioButton* rbOutFlow;
    QRadioButton* rbInFlow;
    QRadioButton* rbRefund;
    QDateEdit* edDate;
    TCategoryCombo* cbCategory;
    QPlainTextEdit* edNotes;
    TAmountEdit* edAmount;
    QPushButton* btAddTransaction;

signals:
    // The chosen category changed (the transactions grid highlights its rows).
    void categoryChosen();

private:
    void cbCategorySelect(int index);
    void ShowCategoryMenu(const QPoint& pos);
    void LimitNotes();

    IQuickEntryHost& FHost;
    Tdm& FDm;
};
