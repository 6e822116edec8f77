#pragma once

#include "domain/business_model.h"

#include <QList>

#include <cstddef>
#include <memory>
#include <utility>

// A category record as the data module hands it out: a snapshot that stays valid and readable after
// any category write. A write builds new records and lists; an old record lives on, unchanged, while
// a handle holds it. Pointer-like (c->Name, *c, if (c), c == nullptr); empty for "no such category".
// The same category read again after a write is a new record: compare categories by Id.
class TCategoryRef {
public:
    TCategoryRef() = default;
    TCategoryRef(std::nullptr_t) {}
    explicit TCategoryRef(std::shared_ptr<const TCategory> record) : FRecord(std::move(record)) {}

    const TCategory* operator->() const { return FRecord.get(); }
    const TCategory& operator*() const { return *FRecord; }
    // The record itself, for a use that ends before the handle does.
    const TCategory* get() const { return FRecord.get(); }
    explicit operator bool() const { return FRecord != nullptr; }
    friend bool operator==(const TCategoryRef& a, std::nullptr_t) { return !a.FRecord; }
    friend bool operator==(const TCategoryRef& a, const TCategoryRef& b) { return a.FRecord == b.FRecord; }

private:
    std::shared_ptr<const TCategory> FRecord;
};

using TCategoryList = QList<TCategoryRef>;
