#pragma once

// The tables a budget file must have, as a small in-memory model. The schema accessor
// (schema_accessor.h) reads a live file into the same model and brings the file up to it.

#include <QString>

#include <memory>
#include <vector>

namespace store {

enum TColumnType : quint8 {
    ctUnknown = 0,
    ctAutoNumber = 1,
    ctLongInteger = 2,
    ctByte = 3,
    ctNumber = 4,
    ctCurrency = 5,
    ctString = 6,
    ctDateTime = 7,
};

class TFieldDescription {
public:
    QString Name; // lower case
    TColumnType FieldType = ctUnknown;
    qint32 Size = 0;     // characters of a ctString column, else 0
    qint32 Decimals = 0; // not compared
};

class TIndexDescription {
public:
    QString Name;       // lower case
    QString Definition; // lower case, the columns joined by "," without blanks
};

// A list of named items in the order they were added, owning them, looked up by name without
// regard to case.
template <class T>
class TNamedList {
public:
    T* Add(std::unique_ptr<T> item) {
        FItems.push_back(std::move(item));
        return FItems.back().get();
    }
    T* Find(const QString& name) const {
        for (const auto& item : FItems)
            if (item->Name.compare(name, Qt::CaseInsensitive) == 0)
                return item.get();
        return nullptr;
    }
    int Count() const { return static_cast<int>(FItems.size()); }
    T& operator[](int i) const { return *FItems[static_cast<size_t>(i)]; }
    void Clear() { FItems.clear(); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<T>> FItems;
};

class TTableStructure {
public:
    explicit TTableStructure(QString name = QString()) : Name(std::move(name)) {}

    // Names (and index definitions) are stored in lower case.
    TFieldDescription* AddField(const QString& aName, TColumnType aFieldType, qint32 aSize = 0, qint32 aDecimals = 0);
    TFieldDescription* AddField(std::unique_ptr<TFieldDescription> F);
    TIndexDescription* AddIndex(const QString& aName, const QString& aDefinition);
    TIndexDescription* AddIndex(std::unique_ptr<TIndexDescription> I);

    QString Name;
    TNamedList<TFieldDescription> Fields;
    TNamedList<TIndexDescription> Indexes;
};

using TTableStructures = TNamedList<TTableStructure>;

class TSchema {
public:
    virtual ~TSchema() = default;

    TTableStructure* AddTable(std::unique_ptr<TTableStructure> T);
    const TTableStructures& Tables() const { return FTables; }

protected:
    TTableStructures FTables;
};

// The tables every budget file has: categories, schedule, transactions and catimle.
class TApplicationSchema : public TSchema {
public:
    TApplicationSchema();
};

} // namespace store
