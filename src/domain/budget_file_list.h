#pragma once

#include "domain/business_model.h"

#include <memory>
#include <vector>

// The budget files the user keeps ([DBFiles] of the settings file) and the one open now. Owns the
// entries; the current entry is one of them or none.
class TBudgetFileList {
public:
    using TEntries = std::vector<std::unique_ptr<TBudgetFile>>;

    const TEntries& Files() const { return FFiles; }
    int Count() const { return static_cast<int>(FFiles.size()); }
    TBudgetFile* Current() const { return FCurrent; }
    // B is an entry of this list or nullptr.
    void SetCurrent(TBudgetFile* B) { FCurrent = B; }

    // Takes ownership and returns the entry.
    TBudgetFile* Append(std::unique_ptr<TBudgetFile> B) {
        FFiles.push_back(std::move(B));
        return FFiles.back().get();
    }
    // Removes B from the list and hands it over (nullptr when B is not in it); when B was current,
    // no entry is current afterwards.
    std::unique_ptr<TBudgetFile> Take(const TBudgetFile* B) {
        std::unique_ptr<TBudgetFile> taken;
        for (auto it = FFiles.begin(); it != FFiles.end(); ++it) {
            if (it->get() == B) {
                taken = std::move(*it);
                FFiles.erase(it);
                break;
            }
        }
        if (B && B == FCurrent)
            FCurrent = nullptr;
        return taken;
    }
    void Clear() {
        FCurrent = nullptr;
        FFiles.clear();
    }

private:
    TEntries FFiles;
    TBudgetFile* FCurrent = nullptr;
};
