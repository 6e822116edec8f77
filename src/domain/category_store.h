#pragma once

#include "domain/business_model.h"

#include <QList>
#include <QStringList>

#include <map>

#include <memory>
#include <vector>

// The categories of the open budget file as the data module loaded them, and the learned import
// patterns that point at them. Owned by the data module, which alone writes it; windows read the
// lists through the data module's accessors. Every category write reloads the lists, which frees
// the records they point to.
struct TCategoryStore {
    QList<TCategory*> Categories;        // all categories, by name; points into Records
    QList<TCategory*> CategoriesExpense; // "Unknown", expense categories, "Add new..."
    QList<TCategory*> CategoriesIncome;  // "Unknown", income categories, "Add new..."
    QStringList CategoryGroups;
    int MaxColorUsed = -1;
    // Palette colours handed to chart slices without a colour of their own (Tdm::ChartColor), by the
    // slice's key; kept for the rest of the run, across reloads of the lists.
    std::map<QString, TColor> ChartColors;
    std::vector<std::unique_ptr<TCategory>> Records;
    std::unique_ptr<TCategory> Unknown; // the "Unknown" entry of the lists (id 0)
    std::unique_ptr<TCategory> AddNew;  // the "Add new..." entry of the lists (id -1)
    TCategoryImportPatterns CategoryImportPatterns;
};
