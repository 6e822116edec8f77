#include "ui/import/import_window.h"

#include "app/settings_store.h"
#include "app/user_prompt.h"
#include "domain/data_module.h"
#include "import/date_helper.h"
#include "import/statement_reader.h"
#include "import/text_source.h"
#include "ui/command_runner.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/transaction_dialog.h"
#include "ui/import/csv_config_dialog.h"
#include "ui/import/import_loading.h"
#include "ui/import/import_rows_model.h"
#include "ui/import/import_texts.h"
#include "ui/widgets/color_convert.h"
#include "ui/window_translation.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The Source page shows at most this much of the file: enough to see what the bank wrote, without
// holding a whole large statement a second time.
constexpr qsizetype kSourceChars = 1024 * 1024;

// A 16x16 swatch in the category's colours; a null icon for a category in the default colours.
QIcon CategorySwatch(const TCategory& c) {
    if (c.BackColor == clWindow && c.Color == clWindowText)
        return QIcon();
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colorconv::ToQColor(c.Color));
    painter.setBrush(colorconv::ToQColor(c.BackColor));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 4, 4);
    return QIcon(pixmap);
}

QString NormalizedNotes(const QString& notes) {
    return notes.trimmed().toUpper();
}

} // namespace

int TfmImportTransactions::ShowForImport(Tdm& dm, IDialogHost& host, QWidget* parent, const QString& fileName) {
    if (!dm.CheckConnection())
        return 0;
    TfmImportTransactions fm(dm, host, parent);
    if (!fileName.isEmpty()) {
        fm.FFirstShow = false;
        fm.edFileName->setText(fileName);
        QTimer::singleShot(0, &fm, [&fm, fileName] { fm.LoadFile(fileName); });
    }
    fm.exec();
    return fm.LastStoredId();
}

TfmImportTransactions::TfmImportTransactions(Tdm& dm, IDialogHost& host, QWidget* parent)
    : QDialog(parent), FDm(dm), FHost(host), FImport(dm) {
    setObjectName(QStringLiteral("fmImportTransactions"));
    setWindowTitle(iwText(iwt::Caption));
    setSizeGripEnabled(true);

    edFileName = new QLineEdit(this);
    edFileName->setObjectName(QStringLiteral("edFileName"));
    btBrowse = new QToolButton(this);
    btBrowse->setObjectName(QStringLiteral("btBrowse"));
    btBrowse->setText(iwText(iwt::Browse));
    btReadFile = new QPushButton(iwText(iwt::Load), this);
    btReadFile->setObjectName(QStringLiteral("btReadFile"));

    FSourceFill = new QTimer(this);
    FSourceFill->setInterval(0);
    connect(FSourceFill, &QTimer::timeout, this, &TfmImportTransactions::ShowSourcePiece);
    FModel = new TImportRowsModel(dm, FImport, this);
    lvImport = new QTableView(this);
    lvImport->setObjectName(QStringLiteral("lvImport"));
    lvImport->setModel(FModel);
    lvImport->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvImport->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvImport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvImport->setShowGrid(true);
    lvImport->setWordWrap(false);
    lvImport->verticalHeader()->hide();
    lvImport->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lvImport->verticalHeader()->setDefaultSectionSize(lvImport->fontMetrics().height() + 6);
    lvImport->horizontalHeader()->setStretchLastSection(true); // the last visible column
    lvImport->setContextMenuPolicy(Qt::CustomContextMenu);
    meFileSource = new QPlainTextEdit(this);
    meFileSource->setObjectName(QStringLiteral("meFileSource"));
    meFileSource->setReadOnly(true);
    meFileSource->setLineWrapMode(QPlainTextEdit::NoWrap);
    meFileSource->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    pcImport = new QTabWidget(this);
    pcImport->setObjectName(QStringLiteral("pcImport"));
    pcImport->addTab(lvImport, iwText(iwt::TabTransactions));
    pcImport->addTab(meFileSource, iwText(iwt::TabSource));

    ckSelectAll = new QCheckBox(iwText(iwt::SelectAll), this);
    ckSelectAll->setObjectName(QStringLiteral("ckSelectAll"));
    ckSelectAll->setChecked(true);
    ckLearn = new QCheckBox(iwText(iwt::Learn), this);
    ckLearn->setObjectName(QStringLiteral("ckLearn"));
    ckLearn->setChecked(true);
    laQIFDateFormat = new QLabel(iwText(iwt::QIFDateFormat), this);
    cbQIFDateFormat = new QComboBox(this);
    cbQIFDateFormat->setObjectName(QStringLiteral("cbQIFDateFormat"));
    cbQIFDateFormat->addItems({iwText(iwt::MonthFirst), iwText(iwt::DayFirst)});
    laQIFDateFormat->setBuddy(cbQIFDateFormat);
    laQIFDateFormat->hide();
    cbQIFDateFormat->hide();
    laSummary = new QLabel(this);
    laSummary->setObjectName(QStringLiteral("laSummary"));
    laSummary->setWordWrap(false);
    laTip = new QLabel(iwText(iwt::Tip), this);
    laTip->setObjectName(QStringLiteral("laTip"));
    laTip->setWordWrap(true);
    QPalette tipPalette = laTip->palette();
    tipPalette.setColor(QPalette::WindowText, Qt::red);
    laTip->setPalette(tipPalette);
    btProceed = new QPushButton(iwText(iwt::Proceed), this);
    btProceed->setObjectName(QStringLiteral("btProceed"));
    btProceed->setDefault(true);
    btCancel = new QPushButton(iwText(iwt::Cancel), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edFileName, 1);
    fileRow->addWidget(btBrowse);
    fileRow->addWidget(btReadFile);
    auto* options = new QHBoxLayout;
    options->addWidget(ckSelectAll);
    options->addWidget(ckLearn);
    options->addSpacing(12);
    options->addWidget(laQIFDateFormat);
    options->addWidget(cbQIFDateFormat);
    options->addStretch();
    options->addWidget(laSummary);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(laTip, 1);
    buttons->addWidget(btProceed);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addLayout(options);
    layout->addWidget(pcImport, 1);
    layout->addLayout(buttons);

    connect(btBrowse, &QToolButton::clicked, this, &TfmImportTransactions::btBrowseClick);
    connect(btReadFile, &QPushButton::clicked, this, [this] { LoadFile(edFileName->text().trimmed()); });
    connect(edFileName, &QLineEdit::returnPressed, this, [this] { LoadFile(edFileName->text().trimmed()); });
    connect(ckSelectAll, &QCheckBox::clicked, this, &TfmImportTransactions::ckSelectAllClick);
    connect(btProceed, &QPushButton::clicked, this, &TfmImportTransactions::btProceedClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvImport, &QTableView::customContextMenuRequested, this, &TfmImportTransactions::lvImportContextMenu);
    connect(lvImport, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { EditRow(index.row()); });
    // The summary counts every row: after a change of many rows it is counted once, not per row.
    connect(FModel, &QAbstractItemModel::dataChanged, this, [this] {
        if (!FSummaryPending) {
            FSummaryPending = true;
            QTimer::singleShot(0, this, [this] { ShowSummary(); });
        }
    });
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { ShowSummary(); });
    // Reading the file again with the other date order, when the user changes it.
    connect(cbQIFDateFormat, &QComboBox::activated, this, [this] {
        if (!FileName().isEmpty() && FModel->rowCount() > 0)
            LoadFile(FileName());
    });

    FDateOrderRead = FDm.Storage() && FDm.Storage()->ReadInteger(kDateFormatSetting, 0) != 0 ? 1 : 0;
    cbQIFDateFormat->setCurrentIndex(FDateOrderRead);
    FDm.LoadCategoryImportPatterns();
    resize(900, 560);
    ShowSummary();
    TranslateWindow(*this, QStringLiteral("TfmImportTransactions"), {&ImportTextSection()});
}

TfmImportTransactions::~TfmImportTransactions() {
    // The date order chosen (or found by the reader) is the one the next import starts with.
    if (DateOrderIndex() != FDateOrderRead && FDm.Storage())
        FDm.Storage()->WriteInteger(kDateFormatSetting, DateOrderIndex());
}

int TfmImportTransactions::DateOrderIndex() const {
    return cbQIFDateFormat->currentIndex() == 1 ? 1 : 0;
}

QString TfmImportTransactions::FileName() const {
    return edFileName->text().trimmed();
}

TfmImportTransactions::TBusy::TBusy(TfmImportTransactions& window) : FWindow(window) {
    FWindow.FBusy = true;
    FWindow.setEnabled(false);
}

TfmImportTransactions::TBusy::~TBusy() {
    FWindow.setEnabled(true);
    FWindow.FBusy = false;
}

void TfmImportTransactions::reject() {
    // Not while a file is read or rows are stored: their own progress window offers Cancel.
    if (!FBusy)
        QDialog::reject();
}

void TfmImportTransactions::closeEvent(QCloseEvent* event) {
    if (FBusy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfmImportTransactions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The file dialog opens by itself the first time, unless a file is named already.
    if (FFirstShow) {
        FFirstShow = false;
        if (FileName().isEmpty())
            QTimer::singleShot(0, this, &TfmImportTransactions::btBrowseClick);
    }
}

void TfmImportTransactions::btBrowseClick() {
    const QString start = FileName().isEmpty() ? QString() : QFileInfo(FileName()).absolutePath();
    const QString chosen = QFileDialog::getOpenFileName(
        this, iwText(iwt::FileDialogTitle), start, iwText(iwt::FileFilter), nullptr, QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty())
        edFileName->setText(chosen);
    // Cancelled: the file already named, if any, is read.
    if (!FileName().isEmpty())
        LoadFile(FileName());
}

QString TfmImportTransactions::ReadSourceText(const QString& fileName) {
    TTextSource source;
    if (!source.OpenFile(fileName) || source.LooksBinary())
        return QString();
    QString text, piece;
    bool lineEnd = false;
    while (text.size() < kSourceChars && source.ReadPiece(piece, kSourceChars - text.size(), lineEnd)) {
        text += piece;
        if (lineEnd)
            text += QLatin1Char('\n');
    }
    if (text.size() >= kSourceChars)
        text += QLatin1Char('\n') + iwText(iwt::SourceCut);
    return text;
}

void TfmImportTransactions::ShowSource(QString text) {
    // Laid out in one go, a megabyte of text keeps the window from answering for a noticeable moment:
    // it goes in piece by piece, one piece per turn of the event loop.
    meFileSource->clear();
    FSourceText = std::move(text);
    FSourceShown = 0;
    if (!FSourceText.isEmpty())
        FSourceFill->start();
}

void TfmImportTransactions::ShowSourcePiece() {
    constexpr qsizetype kPiece = 64 * 1024;
    qsizetype end = std::min(FSourceText.size(), FSourceShown + kPiece);
    // A piece ends after a line where it can, so no line is laid out twice.
    if (end < FSourceText.size()) {
        const qsizetype lineEnd = FSourceText.lastIndexOf(QLatin1Char('\n'), end - 1);
        if (lineEnd >= FSourceShown)
            end = lineEnd + 1;
    }
    QTextCursor cursor(meFileSource->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(FSourceText.mid(FSourceShown, end - FSourceShown));
    FSourceShown = end;
    if (FSourceShown >= FSourceText.size()) {
        FSourceFill->stop();
        FSourceText.clear();
        meFileSource->moveCursor(QTextCursor::Start);
    }
}

void TfmImportTransactions::LoadFile(const QString& fileName) {
    if (FBusy)
        return;
    FCancelled = false;
    ShowSource(QString());
    FImport.BeginPrepare();
    FModel->Reload();
    laSummary->clear();
    laSummary->setToolTip(QString());
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    const TStatementKind kind = StatementKindForFile(fileName);
    laQIFDateFormat->setVisible(kind == skQIF || kind == skCSV);
    cbQIFDateFormat->setVisible(kind == skQIF || kind == skCSV);
    if (kind == skUnknown)
        return;

    TImportOptions options;
    options.DateFormat = TDateHelper::GetDateFormatByIndex(DateOrderIndex());
    if (kind == skCSV) {
        if (!TfmCSVConfig::GetCSVConfig(this, FDm.Storage(), fileName, options))
            return;
        // The order chosen for the CSV file is the window's choice from now on.
        if (options.DateFormat == TDateHelper::GetDateFormatByIndex(0))
            cbQIFDateFormat->setCurrentIndex(0);
        else if (options.DateFormat == TDateHelper::GetDateFormatByIndex(1))
            cbQIFDateFormat->setCurrentIndex(1);
    }

    // The file is read and its rows looked up on a worker thread, through a read connection of the
    // worker's own: the window stays responsive and can be cancelled throughout.
    TStatementLoader loader(fileName, options);
    loader.SetLookups(FDm, FDm.ReadConnectionOpener());
    loader.SetSourceReader(&TfmImportTransactions::ReadSourceText);
    {
        TBusy busy(*this); // nothing in the window may start while the file is read
        loader.Run(this);
    }
    ShowSource(std::move(loader.SourceText()));
    FCancelled = loader.Result().Cancelled;
    // Each restart of the reader switched to the other date order.
    if (loader.Resets() % 2 == 1 && (kind == skQIF || kind == skCSV))
        cbQIFDateFormat->setCurrentIndex(1 - DateOrderIndex());

    TImportResult& result = loader.Result();
    if (FCancelled)
        return; // a statement cut off part-way is not offered for storing
    if (!result.Ok) {
        ShowMessageBox(WithDetail(iwText(iwt::ReadFailed), result.Error), mb::ICONERROR | mb::OK);
        return;
    }
    if (loader.Error()) {
        // A look-up failed (the budget file could not be read): shown once, and nothing is offered.
        ui::RunCommand(nullptr, [&] { std::rethrow_exception(loader.Error()); });
        return;
    }
    if (!loader.Rows())
        return;
    FImport.AdoptRows(std::move(*loader.Rows()));
    FModel->Reload();
    ckSelectAll->setChecked(true);
    // Sized to the content, but never wider than a third of the list; the notes take what is left.
    const int most = std::max(120, lvImport->viewport()->width() / 3);
    for (int c = 0; c < TImportRowsModel::colCount; ++c) {
        lvImport->resizeColumnToContents(c);
        lvImport->setColumnWidth(c, std::min(lvImport->columnWidth(c), most));
    }
    lvImport->setColumnWidth(TImportRowsModel::colCategory,
                             std::max(lvImport->columnWidth(TImportRowsModel::colCategory), 140));
    lvImport->setColumnHidden(TImportRowsModel::colLink,
                              std::none_of(FImport.Rows().begin(), FImport.Rows().end(),
                                           [](const TImportRow& row) { return row.MatchId > 0; }));
    // No rule pass here: the rows got their learned categories when they were made, from the same
    // patterns (TStatementImport::Wrap), so a pass over them would find nothing new.
    if (result.LeftOut > 0)
        laSummary->setToolTip(iwText(iwt::LeftOutRows).arg(result.LeftOut));
    ShowSummary();
}

void TfmImportTransactions::ShowSummary() {
    FSummaryPending = false;
    int duplicates = 0;
    for (const TImportRow& row : FImport.Rows())
        duplicates += row.Status == TImportStatus::Duplicate ? 1 : 0;
    QString text = iwText(iwt::Summary).arg(FModel->rowCount()).arg(FModel->TickedCount()).arg(duplicates);
    if (!laSummary->toolTip().isEmpty() && FModel->rowCount() > 0)
        text += QStringLiteral(" \u26a0");
    laSummary->setText(text);
}

bool TfmImportTransactions::UpdateRowType(TTransaction& T) {
    T.TransactionType = 0;
    FDm.FixTransactionType(T);
    return true;
}

void TfmImportTransactions::RulePass(const QString& description, int leaveOut) {
    if (!ckLearn->isChecked())
        return;
    const QString d = NormalizedNotes(description);
    auto& rows = FImport.MutableRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<int>(i) == leaveOut || !rows[i].Transaction)
            continue;
        TTransaction& T = *rows[i].Transaction;
        if (T.Category > 0 && (d.isEmpty() || NormalizedNotes(T.Notes) != d))
            continue;
        const int catid = FDm.SearchImportPattern(T.Notes);
        if (catid <= 0 || catid == T.Category)
            continue;
        T.Category = catid;
        UpdateRowType(T);
        FModel->RowChanged(static_cast<int>(i));
    }
}

void TfmImportTransactions::Learn(int row) {
    const auto& rows = FImport.Rows();
    if (!ckLearn->isChecked() || row < 0 || static_cast<size_t>(row) >= rows.size())
        return;
    const TTransaction& T = *rows[static_cast<size_t>(row)].Transaction;
    if (T.Notes.trimmed().isEmpty() || T.Category <= 0)
        return;
    ui::RunCommand(nullptr, [&] { FDm.LearnImportPattern(T.Notes, T.Category); });
}

void TfmImportTransactions::SetRowsCategory(const QList<int>& rows, int catid, bool sameDescription) {
    auto& all = FImport.MutableRows();
    QList<int> targets;
    for (int row : rows)
        if (row >= 0 && static_cast<size_t>(row) < all.size())
            targets << row;
    if (sameDescription) {
        QSet<QString> notes;
        for (int row : std::as_const(targets))
            notes.insert(NormalizedNotes(all[static_cast<size_t>(row)].Transaction->Notes));
        for (size_t i = 0; i < all.size(); ++i)
            if (!targets.contains(static_cast<int>(i)) && notes.contains(NormalizedNotes(all[i].Transaction->Notes)))
                targets << static_cast<int>(i);
    }
    for (int row : std::as_const(targets)) {
        const TImportRow& r = all[static_cast<size_t>(row)];
        TTransaction& T = *r.Transaction;
        T.Category = catid;
        UpdateRowType(T);
        // A row the user chose is ticked; of the others only the new ones. Rows imported before and
        // rows matching a transaction entered by hand are never ticked for the user: that would store
        // a line twice.
        if (r.Status != TImportStatus::Duplicate && r.MatchId == 0 &&
            (rows.contains(row) || r.Status == TImportStatus::New))
            FModel->SetTicked(row, true);
        FModel->RowChanged(row);
    }
    // Learning and the rule pass go by the rows the user chose himself.
    for (int row : rows) {
        if (row < 0 || static_cast<size_t>(row) >= all.size())
            continue;
        Learn(row);
        RulePass(all[static_cast<size_t>(row)].Transaction->Notes, row);
    }
}

QList<int> TfmImportTransactions::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : lvImport->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && lvImport->currentIndex().isValid())
        rows << lvImport->currentIndex().row();
    return rows;
}

QMenu* TfmImportTransactions::BuildCategoryMenu(const QList<int>& rows) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmCategory"));
    QAction* same = menu->addAction(iwText(iwt::SameDescription));
    same->setObjectName(QStringLiteral("mnSameDescription"));
    same->setCheckable(true);
    same->setChecked(SameDescription);
    connect(same, &QAction::toggled, this, [this](bool on) { SameDescription = on; });
    menu->addSeparator();
    // Category records are looked up anew for each choice: only their ids are kept.
    for (const auto* list : {&FDm.CategoriesExpense(), &FDm.CategoriesIncome()}) {
        for (const auto& c : *list) {
            if (!c || c->Id <= 0)
                continue; // "Unknown" and "Add new..."
            const int catid = c->Id;
            QAction* item = menu->addAction(CategorySwatch(*c), c->Name);
            item->setData(catid);
            connect(item, &QAction::triggered, this,
                    [this, rows, catid] { SetRowsCategory(rows, catid, SameDescription); });
        }
        menu->addSeparator();
    }
    QAction* add = menu->addAction(iwText(iwt::AddNewCategory));
    add->setObjectName(QStringLiteral("mnAddNewCategory"));
    connect(add, &QAction::triggered, this, [this, rows] {
        const int catid = FHost.AddCategory(1);
        if (catid > 0)
            SetRowsCategory(rows, catid, SameDescription);
    });
    return menu;
}

void TfmImportTransactions::lvImportContextMenu(const QPoint& pos) {
    const QModelIndex index = lvImport->indexAt(pos);
    if (!index.isValid())
        return;
    if (!lvImport->selectionModel()->isRowSelected(index.row(), QModelIndex()))
        lvImport->selectRow(index.row());
    QMenu* menu = BuildCategoryMenu(SelectedRows());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(lvImport->viewport()->mapToGlobal(pos));
}

void TfmImportTransactions::EditRow(int row) {
    auto& rows = FImport.MutableRows();
    if (row < 0 || static_cast<size_t>(row) >= rows.size())
        return;
    TImportRow& r = rows[static_cast<size_t>(row)];
    if (!r.Transaction || r.Status == TImportStatus::Refused)
        return;
    if (!TfmTransaction::EditTransaction(FDm, *r.Transaction, &FHost, this))
        return;
    if (r.Status != TImportStatus::Duplicate && r.MatchId == 0)
        FModel->SetTicked(row, true);
    FModel->RowChanged(row);
    Learn(row);
    RulePass(r.Transaction->Notes, row);
}

void TfmImportTransactions::ckSelectAllClick() {
    const bool on = ckSelectAll->isChecked();
    const auto& rows = FImport.Rows();
    // Rows imported before and rows matching a transaction entered by hand keep their tick.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Status != TImportStatus::Duplicate && rows[i].MatchId == 0)
            FModel->SetTicked(static_cast<int>(i), on);
}

bool TfmImportTransactions::btProceedClick() {
    if (FBusy)
        return false;
    int stored = 0;
    bool ok = false;
    {
        // A large statement takes a while to store: the window stays responsive, shows how far the
        // store is and offers Cancel, which rolls the whole store back.
        TBusy busy(*this);
        TStoreProgress progress(this);
        ok = ui::RunCommand(nullptr, [&] {
            stored = FImport.Store(std::ref(progress),
                                   [&progress](const std::function<void()>& commit) { progress.RunAside(commit); });
        });
    }
    if (!ok || stored < 0) {
        FModel->AllChanged();
        ShowSummary();
        return false;
    }
    FStored = stored;
    FLastId = 0;
    for (const TImportRow& row : FImport.Rows())
        if (row.Ticked && row.Transaction && row.Transaction->Id > 0)
            FLastId = row.Transaction->Id;
    accept();
    return true;
}
