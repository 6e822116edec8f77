/*
 * Keeps the learned text patterns that choose a category for imported rows, both in the catimle
 * table and in the list FCats.CategoryImportPatterns. LoadCategoryImportPatterns fills the list
 * from the table in vorder order. SearchImportPattern matches a row's text against that list as a
 * substring. LearnImportPattern, AddCategoryImportPattern and UpdateCategoryImportPatternToDB
 * write single patterns back, while SaveCategoryImportPatterns replaces the whole stored set and
 * reloads the list. Every comparison uses the normalized form: trimmed, upper-cased and at most
 * 200 characters.
 */
#include "domain/data_module.h"

#include <QSet>

namespace {
constexpr int kMaxPatternLength = 200;
}

// For example, "  Coffee Shop " becomes "COFFEE SHOP".
QString Tdm::NormalizeImportPattern(const QString& s) {
    return s.trimmed().toUpper().left(kMaxPatternLength);
}

void Tdm::LoadCategoryImportPatterns() {
    FCats.CategoryImportPatterns.Clear();
    // Rows with the same order keep the order they were learned in.
    auto st = GetDataSet(QStringLiteral("SELECT cilid, patterntype, pattern, catid, vorder FROM catimle "
                                        "ORDER BY vorder, cilid"));
    if (!st)
        return;
    while (st->Step()) {
        TCategoryImportPattern& p = FCats.CategoryImportPatterns.Add();
        p.Id = st->Int(0);
        p.PatternType = static_cast<quint8>(st->Int(1));
        p.Pattern = NormalizeImportPattern(st->Text(2));
        p.Category = st->Int(3);
        p.Order = st->Int(4);
    }
}

// The pattern type is ignored: equal normalized text counts as the same pattern whatever its type.
TCategoryImportPattern* Tdm::FindCategoryImportPattern(quint8, const QString& aPattern) {
    const QString pattern = NormalizeImportPattern(aPattern);
    for (int i = 0; i < FCats.CategoryImportPatterns.Count(); ++i)
        if (FCats.CategoryImportPatterns.Item(i).Pattern == pattern)
            return &FCats.CategoryImportPatterns.Item(i);
    return nullptr;
}

// When the text is already known, the existing entry comes back unchanged and keeps its own
// category.
TCategoryImportPattern* Tdm::AddCategoryImportPattern(quint8 aPatternType, const QString& aPattern, qint32 catid) {
    if (TCategoryImportPattern* found = FindCategoryImportPattern(aPatternType, aPattern))
        return found;
    TCategoryImportPattern& p = FCats.CategoryImportPatterns.Add();
    p.PatternType = aPatternType;
    p.Pattern = NormalizeImportPattern(aPattern);
    p.Category = catid;
    UpdateCategoryImportPatternToDB(p);
    return &p;
}

bool Tdm::UpdateCategoryImportPatternToDB(TCategoryImportPattern& aCIP) {
    // An Id of 0 or less asks for no stored row, so Append below starts a new one.
    auto row = GetOneForUpdate(QStringLiteral("catimle"), QStringLiteral("cilid"), aCIP.Id > 0 ? aCIP.Id : 0);
    if (!row)
        return false;
    if (aCIP.Id <= 0)
        row->Append();
    row->SetField(QStringLiteral("patterntype"), static_cast<int>(aCIP.PatternType));
    row->SetField(QStringLiteral("pattern"), aCIP.Pattern.left(kMaxPatternLength));
    row->SetField(QStringLiteral("catid"), aCIP.Category);
    if (aCIP.Id <= 0) {
        // A new pattern is tried after every older one, also after the user has put them in an
        // order of his own (rows without an order sort first).
        aCIP.Order = GetOne(QStringLiteral("SELECT COALESCE(MAX(vorder), 0) + 1 FROM catimle")).toInt();
        row->SetField(QStringLiteral("vorder"), aCIP.Order);
    }
    // Post returns the row's id, which for a new row is the id it has just been given.
    aCIP.Id = static_cast<qint32>(row->Post());
    FDirty = true;
    return true;
}

// Always returns true. A pattern that was never stored (Id of 0 or less) is left alone, and the
// in-memory list is not changed here.
bool Tdm::DeleteCategoryImportPattern(const TCategoryImportPattern& aCIP) {
    if (aCIP.Id > 0) {
        ExecuteSql(QStringLiteral("DELETE FROM catimle WHERE cilid = :id"), {{":id", aCIP.Id}});
        FDirty = true;
    }
    return true;
}

// A known text is moved to the new category and keeps its place in the order; an unknown text is
// added at the end.
void Tdm::LearnImportPattern(const QString& s, qint32 catid) {
    if (TCategoryImportPattern* found = FindCategoryImportPattern(0, s)) {
        found->Category = catid;
        UpdateCategoryImportPatternToDB(*found);
    } else {
        AddCategoryImportPattern(0, s, catid);
    }
}

// Returns the category of the first pattern found inside the text, or 0 when none is found.
qint32 Tdm::SearchImportPattern(const QString& s) const {
    if (FCats.CategoryImportPatterns.Count() == 0)
        return 0; // called for every row of an import: spare it the upper-cased copy
    const QString text = s.trimmed().toUpper();
    if (text.isEmpty())
        return 0;
    // The first match in load order wins, so an older, shorter pattern beats a newer, longer one.
    for (int i = 0; i < FCats.CategoryImportPatterns.Count(); ++i) {
        const TCategoryImportPattern& p = FCats.CategoryImportPatterns.Item(i);
        // A substring test: the pattern SHOP matches "COFFEE SHOP 12" and also "SHOPPING".
        if (!p.Pattern.isEmpty() && text.contains(p.Pattern))
            return p.Category;
    }
    return 0;
}

// Looks up the id of a stored transaction with exactly this trimmed reference. An empty reference,
// or a reference that is not found, gives 0.
qint32 Tdm::SearchTransactionReference(const QString& r) {
    const QString reference = r.trimmed();
    if (reference.isEmpty())
        return 0;
    try {
        return GetOne(QStringLiteral("SELECT tid FROM transactions WHERE reference = :reference"), QString(),
                      {{":reference", reference}})
            .toInt();
    } catch (const store::DbError&) {
        return 0; // a failed look-up only means the row is offered as new
    }
}

// Makes catimle hold exactly the given list. Stored rows whose id is not in the list are deleted,
// entries with an id are updated, and entries without one are inserted with type 0. The order is
// renumbered 1, 2, … in list order. Everything happens in one database transaction, and the list
// is reloaded afterwards so that new rows get their ids.
void Tdm::SaveCategoryImportPatterns(const std::vector<TCategoryImportPattern>& patterns) {
    if (!CheckConnection())
        return;
    std::optional<store::TransactionGuard> guard;
    if (!dbConnection->InTransaction())
        guard.emplace(*dbConnection);
    QSet<qint32> kept;
    for (const TCategoryImportPattern& p : patterns)
        if (p.Id > 0)
            kept.insert(p.Id);
    QList<qint32> gone;
    {
        store::Statement all = dbConnection->Prepare(QStringLiteral("SELECT cilid FROM catimle"));
        while (all.Step())
            if (!kept.contains(all.Int(0)))
                gone << all.Int(0);
    }
    store::Statement remove = dbConnection->Prepare(QStringLiteral("DELETE FROM catimle WHERE cilid = :id"));
    // The same prepared statement is reused, with a Reset after each delete.
    for (qint32 id : std::as_const(gone)) {
        remove.Bind(":id", id);
        remove.Exec();
        remove.Reset();
    }
    store::Statement update = dbConnection->Prepare(
        QStringLiteral("UPDATE catimle SET pattern = :pattern, catid = :catid, vorder = :vorder WHERE cilid = :id"));
    store::Statement insert = dbConnection->Prepare(QStringLiteral(
        "INSERT INTO catimle (patterntype, pattern, catid, vorder) VALUES (0, :pattern, :catid, :vorder)"));
    int order = 0;
    for (const TCategoryImportPattern& p : patterns) {
        const QString pattern = NormalizeImportPattern(p.Pattern);
        if (pattern.isEmpty())
            continue; // an empty pattern would never match
        store::Statement& st = p.Id > 0 ? update : insert;
        // The order counts only the patterns that are kept. If the second of three patterns is
        // empty, the first and third get orders 1 and 2.
        st.Bind(":pattern", pattern).Bind(":catid", p.Category).Bind(":vorder", ++order);
        if (p.Id > 0)
            st.Bind(":id", p.Id);
        st.Exec();
        st.Reset();
    }
    if (guard)
        guard->Commit();
    FDirty = true;
    LoadCategoryImportPatterns();
}
