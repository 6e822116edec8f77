// FCats: the category lists, their store operations, colours and the palette.

#include "domain/data_module.h"
#include "domain/display_format.h"

#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// The chart palette, red first.
constexpr quint32 kPalette[118] = {
    0x00FF00, 0x800080, 0xFFFF00, 0xFF6347, 0xD2691E, 0x0000FF, 0xFF00FF, 0x00FFFF, 0x000080, 0x008000, 0x008080,
    0xFFFFFF, 0x808000, 0x800000, 0xFFFFF0, 0xF5F5DC, 0x87CEEB, 0xFAEBD7, 0xFFF5EE, 0xFF0000, 0xFFFFE0, 0xFFEFD5,
    0xFFDEAD, 0xFFE4B5, 0xDEB887, 0xF0FFFF, 0xF5FFFA, 0xF0FFF0, 0xFAF0E6, 0xFFFACD, 0xFFEBCD, 0xFFE4C4, 0xFFDAB9,
    0xD2B48C, 0xFF8C00, 0x8B0000, 0xCD5C5C, 0xFA8072, 0xFF7F50, 0xDC143C, 0xA52A2A, 0xF4A460, 0xFFA07A, 0xF08080,
    0xFFA500, 0xFF4500, 0xB22222, 0x8B4513, 0xA0522D, 0xCD853F, 0xE9967A, 0xBC8F8F, 0xEEE8AA, 0xFAFAD2, 0x228B22,
    0xADFF2F, 0x7FFF00, 0x90EE90, 0x7FFFD4, 0x2E8B57, 0xDAA520, 0xF0E68C, 0x6B8E23, 0x9ACD32, 0x7CFC00, 0x98FB98,
    0x66CDAA, 0x3CB371, 0xB8860B, 0xBDB76B, 0x556B2F, 0x00FF7F, 0x00FA9A, 0x8FBC8F, 0x20B2AA, 0xE0FFFF, 0xADD8E6,
    0x87CEFA, 0x6495ED, 0x4B0082, 0x48D1CC, 0x40E0D0, 0xB0E0E6, 0x4169E1, 0x0000CD, 0x191970, 0x00CED1, 0x5F9EA0,
    0x00BFFF, 0x1E90FF, 0x9400D3, 0x9932CC, 0x8B008B, 0xC71585, 0xDB7093, 0x8A2BE2, 0xBA55D3, 0x9370DB, 0xFF1493,
    0xFFB6C1, 0xEE82EE, 0xDA70D6, 0xDDA0DD, 0xD8BFD8, 0xFF69B4, 0xFFC0CB, 0xB0C4DE, 0x7B68EE, 0x778899, 0xD3D3D3,
    0x4682B4, 0x6A5ACD, 0x708090, 0xF5F5F5, 0x696969, 0xFFE4E1, 0x483D8B, 0x2F4F4F,
};

// Lower-cases both names before the locale-aware compare; with stable_sort, equal names keep the
// order they were read in.
bool NameLess(const TCategoryRef& a, const TCategoryRef& b) {
    return QString::localeAwareCompare(a->Name.toLower(), b->Name.toLower()) < 0;
}

} // namespace

// A new record with Id 0 on each call; it heads both typed lists, where it stands for a missing
// category.
TCategoryRef Tdm::UnknownCategory() const {
    auto c = std::make_shared<TCategory>();
    c->Id = 0;
    c->CategoryType = ctExpenseCategory;
    c->Name = FTexts.Unknown;
    return TCategoryRef(std::move(c));
}

// Id -1 marks the entry at the end of both typed lists; no category type is set here.
TCategoryRef Tdm::AddNewCategory() const {
    auto c = std::make_shared<TCategory>();
    c->Id = -1;
    c->Name = FTexts.AddNew;
    return TCategoryRef(std::move(c));
}

void Tdm::LoadCategories() {
    // New lists of new records: a handle to a record of the old lists stays valid. What was read
    // is put in place also when the reading fails half-way, as the lists must always hold their
    // "Unknown" and "Add new..." entries; the error then goes on to the caller.
    TCategoryStore read;
    try {
        ReadCategories(read);
    } catch (...) {
        InstallCategories(std::move(read));
        throw;
    }
    InstallCategories(std::move(read));
}

void Tdm::ReadCategories(TCategoryStore& into) {
    // When no data set comes back the lists stay empty and get only the two artificial entries.
    auto st = GetDataSet(QStringLiteral("SELECT catid, name, typeid, color, backcolor, groupname FROM categories"));
    if (!st)
        return;
    while (st->Step()) {
        auto c = std::make_shared<TCategory>();
        c->Id = st->Int(0);
        c->Name = st->Text(1);
        c->CategoryType = st->Int(2);
        // Defaults are set first so a colour text StringToColor does not fill leaves the window
        // colours in place.
        c->Color = clWindowText;
        StringToColor(st->Text(3), c->Color);
        c->BackColor = clWindow;
        c->BackColorDefault = clWindow;
        StringToColor(st->Text(4), c->BackColor);
        c->GroupName = st->Text(5).trimmed();
        // Group names are collected once each, ignoring case; the first spelling read is kept.
        if (!c->GroupName.isEmpty() && !into.CategoryGroups.contains(c->GroupName, Qt::CaseInsensitive))
            into.CategoryGroups << c->GroupName;
        const TCategoryRef record(std::move(c));
        into.Categories << record;
        (record->CategoryType == ctIncomeCategory ? into.CategoriesIncome : into.CategoriesExpense) << record;
    }
    std::stable_sort(into.Categories.begin(), into.Categories.end(), NameLess);
    std::stable_sort(into.CategoriesExpense.begin(), into.CategoriesExpense.end(), NameLess);
    std::stable_sort(into.CategoriesIncome.begin(), into.CategoriesIncome.end(), NameLess);
    std::stable_sort(into.CategoryGroups.begin(), into.CategoryGroups.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
    });
}

void Tdm::InstallCategories(TCategoryStore&& read) {
    const TCategoryRef unknown = UnknownCategory();
    const TCategoryRef addNew = AddNewCategory();
    // Unknown at index 0 and Add new last in both typed lists; the all-categories list holds
    // neither.
    read.CategoriesExpense.prepend(unknown);
    read.CategoriesIncome.prepend(unknown);
    read.CategoriesExpense.append(addNew);
    read.CategoriesIncome.append(addNew);
    FCats.Categories = std::move(read.Categories);
    FCats.CategoriesExpense = std::move(read.CategoriesExpense);
    FCats.CategoriesIncome = std::move(read.CategoriesIncome);
    FCats.CategoryGroups = std::move(read.CategoryGroups);
}

int Tdm::AddCategory(TCategory& T, bool ReloadCategories) {
    if (!CheckConnection())
        return 0;
    auto row = GetOneForUpdate(QStringLiteral("categories"), QStringLiteral("catid"), 0);
    row->Append();
    // Text is cut to 31 characters; the back colour is written even when it is the window colour,
    // unlike UpdateCategory.
    row->SetField(QStringLiteral("name"), T.Name.left(31));
    row->SetField(QStringLiteral("typeid"), T.CategoryType);
    row->SetField(QStringLiteral("backcolor"), ColorToString(T.BackColor).left(31));
    row->SetField(QStringLiteral("groupname"), T.GroupName.left(31));
    // Post returns the new row's id, narrowed to 32 bits.
    T.Id = static_cast<qint32>(row->Post());
    FDirty = true;
    if (ReloadCategories)
        LoadCategories();
    return T.Id;
}

// Adds without reloading; CategoriesInitialSetup reloads once after all additions.
int Tdm::AddCategoryInitial(TCategory& T) { return AddCategory(T, false); }

void Tdm::UpdateCategory(TCategory& T) {
    if (CheckConnection()) {
        auto row = GetOneForUpdate(QStringLiteral("categories"), QStringLiteral("catid"), T.Id);
        // Ids 0 and -1 belong to the artificial entries and are never written.
        if (T.Id > 0 && row->Found()) {
            row->SetField(QStringLiteral("name"), T.Name.left(31));
            row->SetField(QStringLiteral("groupname"), T.GroupName.left(31));
            row->SetField(QStringLiteral("typeid"), T.CategoryType);
            row->SetField(QStringLiteral("backcolor"),
                          T.BackColor == clWindow ? QString() : ColorToString(T.BackColor).left(31));
            row->Post();
            FDirty = true;
        }
    }
    // Reloads even when nothing was written, so the lists always get fresh records.
    LoadCategories();
}

void Tdm::DeleteCategory(int catid) {
    if (CheckConnection()) {
        ExecuteSql(QStringLiteral("DELETE FROM categories WHERE catid = :catid"), {{":catid", catid}});
        FDirty = true;
    }
    LoadCategories();
}

bool Tdm::ReplaceCategory(int catid, int newcatid) {
    if (catid <= 0 || !CheckConnection())
        return false;
    // Both moves or neither: a half-done merge would leave schedules on a category about to go.
    try {
        store::TransactionGuard guard(*dbConnection);
        // Moved transactions are stamped with today at midnight; schedule rows get no stamp.
        ExecuteSql(QStringLiteral("UPDATE transactions SET catid = :newcatid, stamp = :stamp WHERE catid = :catid"),
                   {{":newcatid", newcatid}, {":stamp", QDateTime(Today(), QTime(0, 0))}, {":catid", catid}});
        ExecuteSql(QStringLiteral("UPDATE schedule SET catid = :newcatid WHERE catid = :catid"),
                   {{":newcatid", newcatid}, {":catid", catid}});
        guard.Commit();
    } catch (const store::DbError&) {
        // FDirty is left unchanged, as nothing was committed.
        return false;
    }
    FDirty = true;
    return true;
}

bool Tdm::CheckCategoryNameExists(const QString& CategoryName) const {
    return FindCategoryByName(CategoryName) != nullptr;
}

// Compares trimmed, upper-cased names and returns the first match in name order.
TCategoryRef Tdm::FindCategoryByName(const QString& aName) const {
    const QString wanted = aName.trimmed().toUpper();
    for (const TCategoryRef& c : FCats.Categories)
        if (c->Name.trimmed().toUpper() == wanted)
            return c;
    return nullptr;
}

void Tdm::FindOrAddCategory(TBaseTransaction& T) const {
    const QString wanted = T.ImportedCategory.trimmed().toUpper();
    if (wanted.isEmpty())
        return;
    // The stored name is upper-cased but not trimmed here; with no match T.Category is left as it
    // was.
    for (const TCategoryRef& c : FCats.Categories)
        if (c->Name.toUpper() == wanted) {
            T.Category = c->Id;
            return;
        }
}

bool Tdm::CategoriesInitialSetup() {
    if (!CheckConnection() || !FHost)
        return false;
    const bool added = FHost->RunInitialCategorySetup(
        *this, [this](const QString& name) { return CheckCategoryNameExists(name); },
        [this](TCategory& c) { return AddCategoryInitial(c); });
    if (added)
        LoadCategories();
    return added;
}

// Type 0 selects the list of all categories; refunds share the expense list.
const TCategoryList* Tdm::GetCategoryList(int aType) const {
    switch (aType) {
    case 0:
        return &FCats.Categories;
    case ttExpense:
    case ttRefund:
        return &FCats.CategoriesExpense;
    case ttIncome:
        return &FCats.CategoriesIncome;
    default:
        return nullptr;
    }
}

int Tdm::GetCategoryIndex(int aType, int Category) const {
    const TCategoryList* list = GetCategoryList(aType);
    if (!list)
        return -1;
    for (int i = 0; i < list->size(); ++i)
        if (list->at(i)->Id == Category && (Category != 0 || aType != 0))
            return i;
    return -1;
}

TCategoryRef Tdm::GetCategory(int aType, int Index) const {
    const TCategoryList* list = GetCategoryList(aType);
    if (!list || Index < 0 || Index >= list->size())
        return nullptr;
    return list->at(Index);
}

int Tdm::GetCategoryId(int aType, int Index) const {
    const TCategoryRef c = GetCategory(aType, Index);
    return c ? c->Id : 0;
}

TCategoryRef Tdm::GetCategoryById(int aType, int Id) const {
    const TCategoryList* list = GetCategoryList(aType);
    // Ids 0 and -1 are never found, so the getters below fall back to Id 0, empty name and window
    // colours.
    if (!list || Id <= 0)
        return nullptr;
    for (const TCategoryRef& c : *list)
        if (c->Id == Id)
            return c;
    return nullptr;
}

QString Tdm::GetCategoryNameById(int aType, int Id) const {
    const TCategoryRef c = GetCategoryById(aType, Id);
    return c ? c->Name : QString();
}

int Tdm::GetCategoryTypeById(int aType, int Id) const {
    const TCategoryRef c = GetCategoryById(aType, Id);
    return c ? c->CategoryType : 0;
}

TColor Tdm::GetCategoryBackColor(int aType, int Id) const {
    const TCategoryRef c = GetCategoryById(aType, Id);
    return c ? c->BackColor : clWindow;
}

TColor Tdm::GetCategoryColor(int aType, int Id) const {
    const TCategoryRef c = GetCategoryById(aType, Id);
    return c ? c->Color : clWindowText;
}

TColor Tdm::GetColor(int index) {
    // 118 palette entries, indexes 0 to 117; outside them a random value below 2147483647 each
    // call, which ChartColor caches per key.
    if (index < 0 || index > 117)
        return static_cast<TColor>(QRandomGenerator::global()->bounded(2147483647));
    return RgbToColor(kPalette[index]);
}

QString Tdm::GetCTypeIdName(int ctypeid) const {
    if (ctypeid == 1)
        return FTexts.Expense;
    if (ctypeid == 2)
        return FTexts.Income;
    return QString();
}

void Tdm::LocateCategory(int catid) {
    if (!CheckConnection() || catid < 0)
        return;
    FReports.quCategories->Locate(QStringLiteral("catid"), catid);
}

bool Tdm::AcceptSummaryRow(const TMemoryTable& t, int row) const {
    // The filter is used as stored; only the row's name is lower-cased, so a filter with capitals
    // never matches a name.
    const QString& f = FPeriod.Filters[veCategories];
    if (f.isEmpty())
        return true;
    if (t.DataValue(row, QStringLiteral("name")).toString().toLower().contains(f))
        return true;
    bool ok = false;
    // A filter that parses as a number in the current locale matches when an inflow or outflow,
    // formatted in the search format, starts with it.
    const double number = QLocale().toDouble(f, &ok);
    if (!ok)
        return false;
    const QString wanted = display::FormatFloat(display::SearchFormat(), number);
    for (const QString& field : {QStringLiteral("inflow"), QStringLiteral("outflow")}) {
        const QVariant v = t.DataValue(row, field);
        if (!v.isNull() && display::FormatUnits(display::SearchFormat(), v.toLongLong()).startsWith(wanted))
            return true;
    }
    return false;
}
