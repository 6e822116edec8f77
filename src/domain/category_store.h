#pragma once

#include "domain/business_model.h"
#include "domain/category_ref.h"

#include <QStringList>

#include <map>

// The categories of the open budget file as the data module loaded them, and the learned import
// patterns that point at them. Owned by the data module, which alone writes it; windows read the
// lists through the data module's accessors. Every category write replaces the lists with new
// ones; the records of the old lists stay valid for whoever still holds them (category_ref.h).
struct TCategoryStore {
    TCategoryList Categories;        // all categories, by name
    TCategoryList CategoriesExpense; // "Unknown", expense categories, "Add new..."
    TCategoryList CategoriesIncome;  // "Unknown", income categories, "Add new..."
    QStringList CategoryGroups;
    int MaxColorUsed = -1;
    // Palette colours handed to chart slices without a colour of their own (Tdm::ChartColor), by the
    // slice's key; kept for the rest of the run, across reloads of the lists.
    std::map<QString, TColor> ChartColors;
    TCategoryImportPatterns CategoryImportPatterns;
};
