#pragma once

#include "app/money.h"

#include <QFrame>
#include <QLineEdit>
#include <QPointer>

class QLabel;

// The arithmetic of the calculator pop-up, kept apart from its widgets. It works like a pocket
// calculator: operations are applied left to right as they are entered.
class TCalculatorEngine {
public:
    // Shows value; the next digit starts a new number.
    void SetValue(double value);
    // One key: '0'..'9', '.' or ',' (decimal mark), '+', '-', '*', '/', '=', 'C' (clear), '\b'
    // (remove the last digit), '~' (change sign). Other keys are ignored; false for those.
    bool Key(QChar key);
    // The number on the display (the typed entry, or the last result).
    double Value() const;
    // Applies a pending operation, as '=' does.
    void Evaluate();
    bool HasError() const { return FError; }
    // The error is a result outside the amount range (not a division by zero).
    bool IsOutOfRange() const { return FOutOfRange; }
    bool HasPendingOperation() const { return !FPending.isNull(); }
    QChar PendingOperation() const { return FPending; }
    QString DisplayText() const;

private:
    void ApplyPending();
    void Apply(double operand);

    double FAccumulator = 0;
    double FDisplay = 0;
    QString FEntry;        // digits typed so far ('.' as the decimal mark); empty = FDisplay is shown
    QChar FPending;        // operation waiting for its second number
    bool FNewEntry = true; // the next digit starts a new number
    bool FError = false;
    bool FOutOfRange = false;
};

// The calculator that drops down from an amount field. Enter takes the result into the field,
// Escape closes it without a change.
class TCalculatorPopup : public QFrame {
    Q_OBJECT
public:
    explicit TCalculatorPopup(QWidget* parent);

    void SetValue(double value);
    // A key as typed on the keyboard or clicked on the pad.
    void PressKey(QChar key);
    // Closes with the current result (after any pending operation).
    void Accept();
    TCalculatorEngine& Engine() { return FEngine; }
    QString DisplayText() const;

signals:
    void accepted(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateDisplay();

    TCalculatorEngine FEngine;
    QLabel* laDisplay;
    QLabel* laPending;
};

// A money amount field: shows the value with two decimals (format "0.00"), takes at most 14 typed
// characters, rounds to cents, and drops a calculator down when the user types an operator ("+",
// "-", "*", "/" start that operation on the current amount; "=" just opens it) or clicks the
// calculator button. Enter emits returnPressed and is consumed, so a dialog decides itself what
// Enter in the amount means.
//
// The range is the one every amount of the budget file keeps (money::kMinAmount ..
// money::kMaxAmount). Text beyond it cannot be typed or pasted, and a calculator result beyond it
// shows "Out of range" and is not taken. Nothing is ever pinned to the nearest limit, which would
// store another number than the one the user meant: a value set by the program (an amount read from
// an older file) is shown as it is, and the store refuses it with a message if it is saved.
class TAmountEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr double kMinValue = money::kMinAmount;
    static constexpr double kMaxValue = money::kMaxAmount;
    static constexpr int kMaxTyped = 14;

    explicit TAmountEdit(QWidget* parent = nullptr);

    // The amount shown, rounded to cents; 0 for text that is no number.
    double Value() const;
    // Whether Value() may be stored (see above).
    bool IsInRange() const;
    void SetValue(double value);
    // Zero is shown as "0" when false (the transaction dialog), as "0.00" when true (the quick entry).
    void SetZeroWithDecimals(bool on);

    // Opens the calculator on the current value; firstKey (if not null) is its first key.
    void OpenCalculator(QChar firstKey = QChar());
    // The open calculator, or nullptr.
    TCalculatorPopup* Calculator() const { return FCalculator; }

    QString FormatValue(double value) const;
    static double Normalize(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Reformat();

    QPointer<TCalculatorPopup> FCalculator;
    bool FZeroWithDecimals = false;
};
