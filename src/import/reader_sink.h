#pragma once

#include "import/import_messages.h"
#include "import/reader_types.h"
#include "import/text_source.h"

// The readers' side of the callbacks: forwards to the caller's callbacks and collects the result.
class TReaderSink {
public:
    TReaderSink(const TReaderCallbacks& callbacks, TImportResult& result) : FCallbacks(callbacks), FResult(result) {}

    bool Load(int loadmode, int progress) {
        if (!FCallbacks.LoadCallback)
            return true;
        const bool go = FCallbacks.LoadCallback(loadmode, progress);
        if (!go && loadmode == 1)
            FResult.Cancelled = true;
        return go;
    }
    void View(const TParsedTransactionPtr& T) {
        ++FHanded;
        if (FCallbacks.KeepTransactions)
            FResult.Transactions.push_back(T);
        if (FCallbacks.ViewCallback)
            FCallbacks.ViewCallback(T);
    }
    // No transaction was handed on in this pass.
    bool NoneHanded() const { return FHanded == 0; }
    // Transactions go to the caller as they are completed and are not kept (TReaderCallbacks).
    bool Streaming() const { return !FCallbacks.KeepTransactions; }
    void Reset() {
        if (FCallbacks.ResetCallback)
            FCallbacks.ResetCallback();
        FHanded = 0;
        FResult.Transactions.clear();
        FResult.Problems.clear();
        FLeftOut = 0;
        FLeftOutListed = 0;
        ++FResult.Restarts;
    }
    // A reader that reads the file once more before it hands anything on starts a fresh report.
    void ForgetProblems() {
        FResult.Problems.clear();
        FLeftOut = 0;
        FLeftOutListed = 0;
    }
    void Problem(qint64 line, const QString& message) { Add({line, message, false}); }
    // A transaction that is not handed on because its date or amount could not be read; `why`
    // names what. It never reaches the caller with a made-up date or amount.
    void LeftOut(qint64 line, const QString& why) {
        ++FLeftOut;
        if (Add({line, import_messages::LeftOut(why), true}))
            ++FLeftOutListed;
    }
    int LeftOutCount() const { return FLeftOut; }
    // The file cannot be read: what was handed on before is void.
    void Fail(const QString& error) {
        FResult.Ok = false;
        FResult.Error = error;
        FResult.Transactions.clear();
    }
    // The end of a reading: when the list of problems was cut, the number of transactions left
    // out is still told in full.
    void Finish() {
        FResult.LeftOut = FLeftOut;
        if (FLeftOut > FLeftOutListed)
            FResult.Problems.append({0, import_messages::MoreLeftOut(FLeftOut), false});
        Load(2, 0);
    }
    // A file of binary junk is refused before any line of it is read; true when it was.
    bool RejectBinary(const TTextSource& source) {
        if (!source.LooksBinary())
            return false;
        Fail(import_messages::BinaryFile());
        Load(2, 0);
        return true;
    }
    // Once a reader is done: the lists it grew give back their spare room, which for a large
    // statement is a good part of what the result holds.
    void Squeeze() {
        FResult.Transactions.shrink_to_fit();
        const TParsedAccount* last = nullptr;
        for (const TParsedTransactionPtr& T : FResult.Transactions)
            if (T->Account() && T->Account() != last) {
                last = T->Account();
                T->Account()->Squeeze();
            }
    }
    TImportResult& Result() { return FResult; }

private:
    // Reports are capped so that a file of junk cannot grow an endless list.
    bool Add(const TImportProblem& problem) {
        constexpr int kMaxProblems = 200;
        if (FResult.Problems.size() < kMaxProblems) {
            FResult.Problems.append(problem);
            return true;
        }
        if (FResult.Problems.size() == kMaxProblems)
            FResult.Problems.append({0, QStringLiteral("Further problems are not listed."), false});
        return false;
    }

    const TReaderCallbacks& FCallbacks;
    TImportResult& FResult;
    qint64 FHanded = 0;
    int FLeftOut = 0;
    int FLeftOutListed = 0;
};

// The result of a file that could not be opened at all.
inline TImportResult CannotOpenResult(const QString& fileName, const TTextSource& source) {
    TImportResult result;
    result.Ok = false;
    result.Error = import_messages::CannotOpen(fileName, source.ErrorString());
    return result;
}
