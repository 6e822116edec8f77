#include "domain/data_module.h"

namespace {
constexpr int kMaxPatternLength = 200;
}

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

TCategoryImportPattern* Tdm::FindCategoryImportPattern(quint8, const QString& aPattern) {
    const QString pattern = NormalizeImportPattern(aPattern);
    for (int i = 0; i < FCats.CategoryImportPatterns.Count(); ++i)
        if (FCats.CategoryImportPatterns.Item(i).Pattern == pattern)
            return &FCats.CategoryImportPatterns.Item(i);
    return nullptr;
}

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
    auto row = GetOneForUpdate(QStringLiteral("catimle"), QStringLiteral("cilid"), aCIP.Id > 0 ? aCIP.Id : 0);
    if (!row)
        return false;
    if (aCIP.Id <= 0)
        row->Append();
    row->SetField(QStringLiteral("patterntype"), static_cast<int>(aCIP.PatternType));
    row->SetField(QStringLiteral("pattern"), aCIP.Pattern.left(kMaxPatternLength));
    row->SetField(QStringLiteral("catid"), aCIP.Category);
    aCIP.Id = static_cast<qint32>(row->Post());
    FDirty = true;
    return true;
}

bool Tdm::DeleteCategoryImportPattern(const TCategoryImportPattern& aCIP) {
    if (aCIP.Id > 0) {
        ExecuteSql(QStringLiteral("DELETE FROM catimle WHERE cilid = :id"), {{":id", aCIP.Id}});
        FDirty = true;
    }
    return true;
}

void Tdm::LearnImportPattern(const QString& s, qint32 catid) {
    if (TCategoryImportPattern* found = FindCategoryImportPattern(0, s)) {
        found->Category = catid;
        UpdateCategoryImportPatternToDB(*found);
    } else {
        AddCategoryImportPattern(0, s, catid);
    }
}

qint32 Tdm::SearchImportPattern(const QString& s) const {
    if (FCats.CategoryImportPatterns.Count() == 0)
        return 0; // called for every row of an import: spare it the upper-cased copy
    const QString text = s.trimmed().toUpper();
    if (text.isEmpty())
        return 0;
    // The first match in load order wins, so an older, shorter pattern beats a newer, longer one.
    for (int i = 0; i < FCats.CategoryImportPatterns.Count(); ++i) {
        const TCategoryImportPattern& p = FCats.CategoryImportPatterns.Item(i);
        if (!p.Pattern.isEmpty() && text.contains(p.Pattern))
            return p.Category;
    }
    return 0;
}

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
