// The main window's statement-import commands: the import window (from the Tools menu, the
// transactions tab, a dropped file or the command line), undoing an import, and the learned
// category rules.

#include "ui/main/main_window.h"

#include "app/user_prompt.h"
#include "domain/data_module.h"
#include "import/statement_reader.h"
#include "ui/import/category_rules_dialog.h"
#include "ui/import/import_texts.h"
#include "ui/import/import_window.h"
#include "ui/main/refresh_flags.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

namespace {

// How often a waiting statement file looks again whether the dialogs in its way have closed.
constexpr int kStatementRetryMs = 200;

// A statement file is not opened on top of an open dialog, whose work it would interleave with: it
// waits until that dialog has closed.
bool FreeForImport() {
    return QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr;
}

QString DroppedStatement(const QMimeData* mime) {
    if (!mime || !mime->hasUrls())
        return QString();
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString file = urls.first().toLocalFile();
    return TfmMain::IsStatementFile(file) ? file : QString();
}

} // namespace

bool TfmMain::IsStatementFile(const QString& fileName) {
    return StatementKindForFile(fileName) != skUnknown && QFileInfo(fileName).isFile();
}

void TfmMain::OpenStatementFromArguments(const QStringList& arguments) {
    // The first word is the program.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString file = arguments.at(i);
        if (!IsStatementFile(file))
            continue;
        OpenStatementWhenFree(file);
        return;
    }
}

void TfmMain::OpenStatementWhenFree(const QString& fileName) {
    FPendingStatements.append(fileName);
    if (!FStatementRetry) {
        FStatementRetry = new QTimer(this);
        FStatementRetry->setInterval(kStatementRetryMs);
        connect(FStatementRetry, &QTimer::timeout, this, &TfmMain::OpenPendingStatement);
    }
    FStatementRetry->start();
    // The first look once the current event has been handled.
    QTimer::singleShot(0, this, &TfmMain::OpenPendingStatement);
}

void TfmMain::OpenPendingStatement() {
    if (FPendingStatements.isEmpty()) {
        if (FStatementRetry)
            FStatementRetry->stop();
        return;
    }
    if (FOpeningStatement || FStartupQuestions || !FreeForImport())
        return; // the timer looks again
    const QString file = FPendingStatements.takeFirst();
    if (FPendingStatements.isEmpty())
        FStatementRetry->stop();
    FOpeningStatement = true;
    struct TOpened {
        bool& flag;
        ~TOpened() { flag = false; }
    } opened{FOpeningStatement};
    // A file removed while it waited is not looked for any more.
    if (IsStatementFile(file))
        RunCommand([this, file] { ImportStatementFile(file); });
}

void TfmMain::CreateImportMenuItems(QAction* import) {
    setAcceptDrops(true);
    connect(import, &QAction::triggered, this, [this] { RunCommand([this] { ImportStatement(); }); });
    QAction* undo = new QAction(iwText(iwt::UndoImport), mnTools);
    undo->setObjectName(QStringLiteral("mnUndoImport"));
    connect(undo, &QAction::triggered, this, [this] { RunCommand([this] { mnUndoImportClick(); }); });
    const QList<QAction*> actions = mnTools->actions();
    const int at = static_cast<int>(actions.indexOf(import));
    QAction* before = at >= 0 && at + 1 < actions.size() ? actions.at(at + 1) : nullptr;
    mnTools->insertAction(before, undo);
    QAction* rules = new QAction(iwText(iwt::CategoryRules), mnTools);
    rules->setObjectName(QStringLiteral("mnCategoryRules"));
    connect(rules, &QAction::triggered, this, [this] {
        RunCommand([this] {
            if (EnsureConnection())
                TfmCategoryRules::EditCategoryRules(FDm, this);
        });
    });
    mnTools->insertAction(before, rules);
}

void TfmMain::ImportStatement() {
    ImportStatementFile(QString());
}

void TfmMain::ImportStatementFile(const QString& fileName) {
    if (!EnsureConnection())
        return;
    const int lastId = TfmImportTransactions::ShowForImport(FDm, *this, this, fileName);
    if (lastId <= 0)
        return;
    // The view moves to the last transaction stored.
    TTransaction last;
    last.Id = lastId;
    last.Date = FDm.GetOneDate(QStringLiteral("SELECT tdate FROM transactions WHERE tid = :tid"), QString(),
                               {{":tid", lastId}});
    if (!last.Date.isValid()) {
        MarkDirty(refresh::All & ~refresh::Recurring, true);
        return;
    }
    ChangeViewForTransaction(last);
}

void TfmMain::mnUndoImportClick() {
    if (!EnsureConnection())
        return;
    const std::vector<TImportBatch> batches = FDm.ImportBatches();
    if (batches.empty()) {
        ShowMessageBox(iwText(iwt::NoImportToUndo), mb::ICONINFORMATION | mb::OK);
        return;
    }
    const TImportBatch& batch = batches.front();
    const QString question =
        iwText(iwt::ConfirmUndoImport)
            .arg(QFileInfo(batch.Source).fileName(), QLocale().toString(batch.Created, QLocale::ShortFormat)) +
        QStringLiteral("\n\n") + iwText(iwt::UndoImportDetail).arg(batch.Rows);
    if (ShowMessageBox(question, mb::YESNO | mb::ICONWARNING | mb::DEFBUTTON2) != idbutton::YES)
        return;
    const int deleted = FDm.UndoImportBatch(batch.Id);
    MarkDirty(refresh::All & ~refresh::Recurring, true);
    ShowMessageBox(iwText(iwt::ImportUndone).arg(deleted), mb::ICONINFORMATION | mb::OK);
}

void TfmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedStatement(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QMainWindow::dragEnterEvent(event);
}

void TfmMain::dropEvent(QDropEvent* event) {
    if (OpenDroppedStatement(event->mimeData()))
        event->acceptProposedAction();
    else
        QMainWindow::dropEvent(event);
}

bool TfmMain::OpenDroppedStatement(const QMimeData* mime) {
    const QString file = DroppedStatement(mime);
    if (file.isEmpty())
        return false;
    // The import window runs after the drop has finished, not inside the drag's event.
    OpenStatementWhenFree(file);
    return true;
}
