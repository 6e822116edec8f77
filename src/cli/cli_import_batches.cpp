// quillfen-cli undo-import and patterns: the import batches of the budget file and its learned
// category patterns.

#include "cli/cli_app.h"
#include "cli/cli_texts.h"

#include "domain/data_module.h"

#include <QTextStream>

#include <algorithm>

// With no word, UndoImport picks a batch itself. A given word must be a whole number above 0 and
// cannot be combined with --list.
void TCliApp::CheckUndoImportArguments() {
    if (FArguments.size() > 1)
        throw TCliError(cliText(clt::UndoTakesOneBatch));
    if (FArguments.size() == 1) {
        bool ok = false;
        const qint64 batch = FArguments.first().toLongLong(&ok);
        if (!ok || batch <= 0)
            throw TCliError(cliText(clt::BadBatchNumber).arg(FArguments.first()));
        if (Flag(QStringLiteral("list")))
            throw TCliError(cliText(clt::ListTakesNoBatch));
    }
    // --list only reads and needs no --yes. Undoing a batch requires --yes.
    if (!Flag(QStringLiteral("list")) && !Flag(QStringLiteral("yes")))
        throw TCliError(cliText(clt::UndoNeedsYes));
}

void TCliApp::UndoImport() {
    // The same batch list serves both the listing and the check that a requested id exists.
    const std::vector<TImportBatch> batches = FDm->ImportBatches();
    if (Flag(QStringLiteral("list"))) {
        QList<QStringList> rows;
        for (const TImportBatch& batch : batches)
            rows.append({QString::number(batch.Id), batch.Created.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                         QString::number(batch.Rows), batch.Source});
        PrintRows({QStringLiteral("Batch"), QStringLiteral("Imported"), QStringLiteral("Rows"), QStringLiteral("File")},
                  rows);
        return;
    }
    if (batches.empty())
        throw TCliError(cliText(clt::NoImportToUndo));
    // Without a number, the first batch in the order ImportBatches returns is undone.
    qint64 id = batches.front().Id;
    if (!FArguments.isEmpty()) {
        // The number was already checked by CheckUndoImportArguments. An id that is not among the
        // batches is refused before anything is deleted.
        id = FArguments.first().toLongLong();
        const bool known =
            std::any_of(batches.begin(), batches.end(), [id](const TImportBatch& b) { return b.Id == id; });
        if (!known)
            throw TCliError(cliText(clt::NoImportBatch).arg(id));
    }
    // The printed count is the number of rows UndoImportBatch reports as deleted.
    const int deleted = FDm->UndoImportBatch(id);
    QTextStream(stdout) << cliText(clt::ImportUndone).arg(deleted).arg(id) << Qt::endl;
}

void TCliApp::Patterns() {
    // The patterns are loaded before the listing reads them through CategoryImportPatterns.
    FDm->LoadCategoryImportPatterns();
    QList<QStringList> rows;
    const TCategoryImportPatterns& patterns = FDm->CategoryImportPatterns();
    // In the order they are tried: the first pattern a text contains gives its category.
    for (int i = 0; i < patterns.Count(); ++i) {
        const TCategoryImportPattern& pattern = patterns.Item(i);
        // The Order column is the 1-based position in the list, and Id is the pattern's own key.
        rows.append({QString::number(i + 1), pattern.Pattern, FDm->GetCategoryNameById(0, pattern.Category),
                     QString::number(pattern.Id)});
    }
    PrintRows({QStringLiteral("Order"), QStringLiteral("Pattern"), QStringLiteral("Category"), QStringLiteral("Id")},
              rows);
}
