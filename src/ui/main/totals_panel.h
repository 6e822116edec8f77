#pragma once

#include "domain/business_model.h"

#include <QFrame>

class QLabel;

// A rounded, coloured shape behind a figure (the net income, the expected and the running total).
class TNetShape : public QFrame {
    Q_OBJECT
public:
    TNetShape(const QString& name, QLabel* label, QWidget* parent = nullptr);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    // The shape and its label share one hint.
    void SetHint(const QString& hint);
    QLabel* Label() const { return FLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* FLabel;
    TColor FColor = 0xAAFFAA;
};

// What both totals views show; the main window fills the sidebar and the compact bottom panel alike.
class ITotalsView {
public:
    virtual ~ITotalsView() = default;
    virtual void SetActual(const QString& income, const QString& expenses, const QString& net, TColor netColor) = 0;
    virtual void SetExpected(const QString& income, const QString& expenses) = 0;
    virtual void SetExpectedTotal(const QString& total, TColor color, const QString& hint) = 0;
    virtual void SetRunningTotal(const QString& total, TColor color) = 0;
};

// The sidebar's three totals panels: "Actual", "Expected" and the running total.
class TTotalsPanels : public QWidget, public ITotalsView {
    Q_OBJECT
public:
    explicit TTotalsPanels(QWidget* parent = nullptr);

    void SetActual(const QString& income, const QString& expenses, const QString& net, TColor netColor) override;
    void SetExpected(const QString& income, const QString& expenses) override;
    void SetExpectedTotal(const QString& total, TColor color, const QString& hint) override;
    void SetRunningTotal(const QString& total, TColor color) override;

    QFrame* paActualTotals;
    QFrame* paExpectedTotals;
    QFrame* paRunningTotal;
    QLabel* laIncome;
    QLabel* laExpenses;
    QLabel* laNetIncome;
    TNetShape* ShapeNetIncome;
    QLabel* laExpectedIncome;
    QLabel* laExpectedExpense;
    QLabel* laExpectedTotal;
    TNetShape* ShapeExpectedTotal;
    QLabel* laRunningTotal;
    TNetShape* ShapeRunningTotal;
};

// The compact layout's one-line totals at the bottom of the transactions tab, with the day's figures.
class TBottomTotalsPanel : public QFrame, public ITotalsView {
    Q_OBJECT
public:
    explicit TBottomTotalsPanel(QWidget* parent = nullptr);

    void SetActual(const QString& income, const QString& expenses, const QString& net, TColor netColor) override;
    void SetExpected(const QString& income, const QString& expenses) override;
    void SetExpectedTotal(const QString& total, TColor color, const QString& hint) override;
    void SetRunningTotal(const QString& total, TColor color) override;
    void SetDay(const QString& label, const QString& income, const QString& expenses, const QString& net);

    QLabel* laIncomeBottom;
    QLabel* laExpensesBottom;
    QLabel* laNetIncomeBottom;
    TNetShape* ShapeNetIncomeBottom;
    QLabel* laExpectedIncomeBottom;
    QLabel* laExpectedExpenseBottom;
    QLabel* laExpectedTotalBottom;
    TNetShape* ShapeExpectedTotalBottom;
    QLabel* laRunningTotalBottom;
    TNetShape* ShapeRunningTotalBottom;
    QLabel* laDailyTotalLabelBottom;
    QLabel* laTodayIncomeBottom;
    QLabel* laTodayExpensesBottom;
    QLabel* laTodayNetIncomeBottom; // kept up to date, never shown
};
