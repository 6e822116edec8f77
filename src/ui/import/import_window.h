#pragma once

#include "domain/statement_import.h"

#include <QDialog>

#include <memory>

class IDialogHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;
class TImportRowsModel;
class Tdm;

// The statement import window: the user picks a file, its rows appear in a checklist (account, date,
// category, in, out, notes), rows imported before and credit-card payments arrive unticked, categories
// come by name and from learned patterns, the user assigns categories (teaching patterns while "Learn"
// is ticked) and unticks what is not wanted; "Proceed" stores the ticked rows in one write transaction.
// The file is read and its rows looked up on a worker thread (TStatementLoader, with a read connection
// of its own); the budget file is written only here, on the window's thread.
class TfmImportTransactions : public QDialog {
    Q_OBJECT
public:
    // The settings key of the date-order choice (0 month first, 1 day first).
    static inline const QString kDateFormatSetting = QStringLiteral("Import/QIFDateFormat");

    // Runs the window. fileName: the file to load at once; empty opens the file dialog when the window
    // first shows. Returns the id of the last transaction stored, 0 when nothing was stored.
    static int ShowForImport(Tdm& dm, IDialogHost& host, QWidget* parent, const QString& fileName = QString());

    TfmImportTransactions(Tdm& dm, IDialogHost& host, QWidget* parent = nullptr);
    ~TfmImportTransactions() override;

    // Reads fileName into the list (asks the CSV layout first for a CSV file).
    void LoadFile(const QString& fileName);
    // Gives the rows the category catid: the row itself, and with sameDescription every row with the
    // same notes. Ticks them, learns the pattern while "Learn" is ticked, and runs the rule pass.
    void SetRowsCategory(const QList<int>& rows, int catid, bool sameDescription);
    // Rows without a category (and, with a description, rows with exactly those notes) get the
    // category of the first learned pattern their notes contain. Only while "Learn" is ticked.
    void RulePass(const QString& description, int leaveOut);
    // The transaction dialog on one row.
    void EditRow(int row);
    // The category popup for the selected rows.
    QMenu* BuildCategoryMenu(const QList<int>& rows);
    // Stores the ticked rows; true when it worked (the window then closes with Accepted).
    bool btProceedClick();
    void ckSelectAllClick();
    void btBrowseClick();

    int LastStoredId() const { return FLastId; }
    int StoredCount() const { return FStored; }
    int DateOrderIndex() const;
    QString FileName() const;
    TStatementImport& Import() { return FImport; }
    TImportRowsModel* Model() const { return FModel; }
    // Whether the last reading was cancelled.
    bool LoadCancelled() const { return FCancelled; }

    // Controls, by their design names (tests drive them).
    QLineEdit* edFileName;
    QToolButton* btBrowse;
    QPushButton* btReadFile;
    QTabWidget* pcImport;
    QTableView* lvImport;
    QPlainTextEdit* meFileSource;
    QCheckBox* ckSelectAll;
    QCheckBox* ckLearn;
    QLabel* laQIFDateFormat;
    QComboBox* cbQIFDateFormat;
    QLabel* laSummary;
    QLabel* laTip;
    QPushButton* btProceed;
    QPushButton* btCancel;
    // The popup's choice "For every row with the same description" (kept while the window is open).
    bool SameDescription = true;

    // Not while the window is busy reading or storing (Escape, the window's close button).
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The window disabled while it reads or stores.
    class TBusy {
    public:
        explicit TBusy(TfmImportTransactions& window);
        ~TBusy();
        TBusy(const TBusy&) = delete;
        TBusy& operator=(const TBusy&) = delete;

    private:
        TfmImportTransactions& FWindow;
    };

    // The beginning of the file's text for the Source page (read on the loader's worker).
    static QString ReadSourceText(const QString& fileName);
    // Shows text on the Source page, a piece per turn of the event loop.
    void ShowSource(QString text);
    void ShowSourcePiece();
    void ShowSummary();
    void Learn(int row);
    void lvImportContextMenu(const QPoint& pos);
    QList<int> SelectedRows() const;
    bool UpdateRowType(TTransaction& T);

    Tdm& FDm;
    IDialogHost& FHost;
    TStatementImport FImport;
    TImportRowsModel* FModel;
    int FDateOrderRead = 0;
    bool FFirstShow = true;
    bool FCancelled = false;
    bool FBusy = false;
    bool FSummaryPending = false;
    QTimer* FSourceFill = nullptr;
    QString FSourceText; // what the Source page still has to take in, from FSourceShown on
    qsizetype FSourceShown = 0;
    int FLastId = 0;
    int FStored = 0;
};
