#pragma once

#include <QAbstractTableModel>

class TStatementImport;
class Tdm;
struct TImportRow;

// The import window's checklist: one row per statement transaction of a TStatementImport, with the
// columns account, date, category, in, out and notes. The tick (column 0's check state) is the
// row's TImportRow::Ticked; a row that can never be stored (no date, amount out of range) has no
// check box. A row that matches a transaction entered by hand shows it in the last column, whose
// check box links the two. Rows imported before are drawn grey with a tooltip, odd rows light green.
class TImportRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column : int { colAccount, colDate, colCategory, colIn, colOut, colNotes, colLink, colCount };

    TImportRowsModel(const Tdm& dm, TStatementImport& import, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The rows of the import were replaced.
    void Reload();
    // One row's data changed (tick, category, notes, amounts).
    void RowChanged(int row);
    // Every row may have changed.
    void AllChanged();
    // Sets the tick of a row that can be stored; false for one that cannot. Ticking a linked row
    // stores it instead of linking it.
    bool SetTicked(int row, bool ticked);
    // Links a matched row to its stored transaction instead of storing it (TImportRow::Link).
    bool SetLinked(int row, bool linked);
    int TickedCount() const;

private:
    const TImportRow* Row(int row) const;

    const Tdm& FDm;
    TStatementImport& FImport;
};
