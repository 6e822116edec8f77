#include "store/schema.h"

namespace store {

TFieldDescription* TTableStructure::AddField(const QString& aName, TColumnType aFieldType, qint32 aSize,
                                             qint32 aDecimals) {
    auto F = std::make_unique<TFieldDescription>();
    F->Name = aName;
    F->FieldType = aFieldType;
    F->Size = aSize;
    F->Decimals = aDecimals;
    return AddField(std::move(F));
}

TFieldDescription* TTableStructure::AddField(std::unique_ptr<TFieldDescription> F) {
    F->Name = F->Name.toLower();
    return Fields.Add(std::move(F));
}

TIndexDescription* TTableStructure::AddIndex(const QString& aName, const QString& aDefinition) {
    auto I = std::make_unique<TIndexDescription>();
    I->Name = aName;
    I->Definition = aDefinition;
    return AddIndex(std::move(I));
}

TIndexDescription* TTableStructure::AddIndex(std::unique_ptr<TIndexDescription> I) {
    I->Name = I->Name.toLower();
    I->Definition = I->Definition.toLower();
    return Indexes.Add(std::move(I));
}

TTableStructure* TSchema::AddTable(std::unique_ptr<TTableStructure> T) {
    return FTables.Add(std::move(T));
}

TApplicationSchema::TApplicationSchema() {
    auto categories = std::make_unique<TTableStructure>(QStringLiteral("categories"));
    categories->AddField(QStringLiteral("catid"), ctAutoNumber);
    categories->AddField(QStringLiteral("name"), ctString, 31);
    categories->AddField(QStringLiteral("typeid"), ctByte);
    categories->AddField(QStringLiteral("color"), ctString, 31);
    categories->AddField(QStringLiteral("backcolor"), ctString, 31);
    categories->AddField(QStringLiteral("groupname"), ctString, 31);
    categories->AddIndex(QStringLiteral("groupname"), QStringLiteral("groupname"));
    AddTable(std::move(categories));

    auto schedule = std::make_unique<TTableStructure>(QStringLiteral("schedule"));
    schedule->AddField(QStringLiteral("atid"), ctAutoNumber);
    schedule->AddField(QStringLiteral("tnext"), ctDateTime);
    schedule->AddField(QStringLiteral("tend"), ctDateTime);
    schedule->AddField(QStringLiteral("stype"), ctByte);
    schedule->AddField(QStringLiteral("inflow"), ctCurrency);
    schedule->AddField(QStringLiteral("outflow"), ctCurrency);
    schedule->AddField(QStringLiteral("catid"), ctLongInteger);
    schedule->AddField(QStringLiteral("typeid"), ctByte);
    schedule->AddField(QStringLiteral("notes"), ctString, 200);
    schedule->AddField(QStringLiteral("hold"), ctByte);
    AddTable(std::move(schedule));

    auto transactions = std::make_unique<TTableStructure>(QStringLiteral("transactions"));
    transactions->AddField(QStringLiteral("tid"), ctAutoNumber);
    transactions->AddField(QStringLiteral("tdate"), ctDateTime);
    transactions->AddField(QStringLiteral("inflow"), ctCurrency);
    transactions->AddField(QStringLiteral("outflow"), ctCurrency);
    transactions->AddField(QStringLiteral("catid"), ctLongInteger);
    transactions->AddField(QStringLiteral("typeid"), ctByte);
    transactions->AddField(QStringLiteral("atid"), ctLongInteger);
    transactions->AddField(QStringLiteral("notes"), ctString, 200);
    transactions->AddField(QStringLiteral("reference"), ctString, 63);
    transactions->AddField(QStringLiteral("account"), ctString, 24);
    transactions->AddField(QStringLiteral("stamp"), ctDateTime);
    // The statement import that stored the row (import_batches); NULL for every other row.
    transactions->AddField(QStringLiteral("batchid"), ctLongInteger);
    for (const char* column : {"tdate", "catid", "typeid", "atid", "reference", "stamp", "batchid"})
        transactions->AddIndex(QString::fromLatin1(column), QString::fromLatin1(column));
    // Every total and summary reads only these columns over a date range (the day totals, the
    // category summaries, the running balance, the month series). With them all in one index those
    // queries never touch the table rows: on a million transactions the running balance drops from
    // seconds to a tenth of a second and a year's summary from half a second to a few hundredths.
    // The type comes last, for the expenses pie (everything but income): it leaves the order the
    // other queries read in as it is.
    transactions->AddIndex(QStringLiteral("tdate_amounts"), QStringLiteral("tdate,catid,inflow,outflow,typeid"));
    AddTable(std::move(transactions));

    auto catimle = std::make_unique<TTableStructure>(QStringLiteral("catimle"));
    catimle->AddField(QStringLiteral("cilid"), ctAutoNumber);
    catimle->AddField(QStringLiteral("patterntype"), ctByte);
    catimle->AddField(QStringLiteral("pattern"), ctString, 200);
    catimle->AddField(QStringLiteral("catid"), ctLongInteger);
    catimle->AddField(QStringLiteral("vorder"), ctLongInteger);
    AddTable(std::move(catimle));

    // One row per statement import that stored transactions, so that an import can be undone as a
    // whole: its transactions carry its batchid.
    auto batches = std::make_unique<TTableStructure>(QStringLiteral("import_batches"));
    batches->AddField(QStringLiteral("batchid"), ctAutoNumber);
    batches->AddField(QStringLiteral("created"), ctDateTime);
    batches->AddField(QStringLiteral("source"), ctString, 255);
    AddTable(std::move(batches));
}

} // namespace store
