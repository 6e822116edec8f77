#pragma once

#include "import/csv_reader.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TSettingsStore;

// The CSV column configuration ("Define CSV Structure"): separator, header row, date order, the
// file's first rows with a drop-down per column saying what it holds, and the first transactions
// as they would be read with these choices. A confirmed layout is remembered in the settings under
// the signature of the file's header (separator and column names), so the next statement of the
// same bank opens configured.
class TfmCSVConfig : public QDialog {
    Q_OBJECT
public:
    enum TRole : int {
        roIgnore,
        roDate,
        roPayee,
        roMemo,
        roAmount,
        roDebit,
        roCredit,
        roDebitCredit,
        roReference,
        roCategory,
        roCheckNumber,
        roAccount,
        roCount
    };
    static inline const QString kLayoutSection = QStringLiteral("CSVLayouts");
    static constexpr int kPreviewRows = 20;

    // Runs the window on fileName. True when the user pressed "Proceed": options then hold the
    // separator, header row, date order and columns. options.DateFormat is the order to offer first.
    static bool GetCSVConfig(QWidget* parent, TSettingsStore* settings, const QString& fileName,
                             TImportOptions& options);

    TfmCSVConfig(QString fileName, TSettingsStore* settings, const QString& dateFormat, QWidget* parent = nullptr);

    // Opens the file with the chosen separator and header choice and rebuilds grid and drop-downs
    // (from a remembered layout, else guessed from the header names). False when it cannot be opened.
    bool Prepare();
    TImportOptions Options() const;
    TCSVColumnMap Columns() const;
    void SetColumns(const TCSVColumnMap& columns);
    void SetRole(int column, TRole role);
    TRole Role(int column) const;
    // Reads the first rows with the current choices into the preview grid.
    void UpdatePreview();
    // The key a layout is remembered under; empty for a file without header row.
    QString LayoutKey() const;
    // Proceed's check: a date column and an amount column are chosen. Remembers the layout.
    bool btProceedClick();

    QComboBox* cbFieldSeparator;
    QCheckBox* ckHeaderRow;
    QComboBox* cbDateOrder;
    QTableWidget* grFile;
    QTableWidget* grPreview;
    QLabel* laProblem;
    QPushButton* btProceed;
    QPushButton* btCancel;
    QList<QComboBox*> cbColumns;

private:
    QChar ChosenSeparator() const;
    void SelectSeparator(QChar separator);
    void RoleChosen(int column);
    bool RestoreLayout();
    void SaveLayout();

    QString FFileName;
    TSettingsStore* FSettings;
    TCSVTable FTable;
    bool FUpdating = false;
};
