#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QPushButton;

// The result of the bulk-delete dialog: ok when the user chose "Delete"; both days are included.
struct TBulkDeleteRange {
    bool ok = false;
    QDate fromDate;
    QDate toDate;
};

// Asks for the date range whose transactions the main window then deletes (after a count, a
// confirmation and the offer of a backup).
class TfmBulkDelete : public QDialog {
    Q_OBJECT
public:
    // EarliestDate: the date of the earliest stored transaction (invalid: the file has none, and
    // today is used). "to" starts on 31 December of the "from" date's year.
    static TBulkDeleteRange GetBulkDeleteRange(const QDate& EarliestDate, QWidget* parent = nullptr);

    explicit TfmBulkDelete(QWidget* parent = nullptr);

    QDateEdit* edFrom;
    QDateEdit* edTo;
    QPushButton* btDelete;
    QPushButton* btCancel;
};
