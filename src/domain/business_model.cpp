#include "domain/business_model.h"

#include <algorithm>

TDailyTotal& TDailyTotals::Add(int aDay) {
    FItems.push_back(TDailyTotal{aDay, 0, 0, 0});
    return FItems.back();
}

const TDailyTotal* TDailyTotals::GetTotal(int aDay) const {
    auto it = std::find_if(FItems.begin(), FItems.end(), [aDay](const TDailyTotal& t) { return t.Day == aDay; });
    return it == FItems.end() ? nullptr : &*it;
}

TDailyTotal* TDailyTotals::GetTotal(int aDay) {
    return const_cast<TDailyTotal*>(std::as_const(*this).GetTotal(aDay));
}

double TDailyTotals::GetTotalIncome(int aDay) const {
    const TDailyTotal* t = GetTotal(aDay);
    return t ? t->Income : 0;
}

double TDailyTotals::GetTotalExpense(int aDay) const {
    const TDailyTotal* t = GetTotal(aDay);
    return t ? t->Expense : 0;
}

double TDailyTotals::GetTotalRefund(int aDay) const {
    const TDailyTotal* t = GetTotal(aDay);
    return t ? t->Refund : 0;
}

TCategoryImportPattern& TCategoryImportPatterns::Add() {
    FItems.emplace_back();
    return FItems.back();
}

TCategoryImportPattern& TCategoryImportPatterns::Insert(int index) {
    index = std::clamp(index, 0, Count());
    return *FItems.emplace(FItems.begin() + index);
}
