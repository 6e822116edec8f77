/*
 * Shows the rows of a TStatementImport as a flat table, reading them from the import at every call
 * instead of keeping a copy. After the import's row vector is replaced or resized, callers must
 * call Reload; after row contents change, RowChanged or AllChanged. The account column carries a
 * "store" check box for storable rows, and the link column a "link" check box for rows with a
 * match. Setting one box clears the other, and both setters emit one change covering both columns.
 */
#include "ui/import/import_rows_model.h"

#include "domain/data_module.h"
#include "domain/display_format.h"
#include "domain/statement_import.h"
#include "ui/import/import_texts.h"

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace {
// Background of the odd-numbered rows (indices 1, 3, 5 …), giving alternating bands.
const QColor kOddRowColor(0xCC, 0xFF, 0xCC); // light green
}

TImportRowsModel::TImportRowsModel(const Tdm& dm, TStatementImport& import, QObject* parent)
    : QAbstractTableModel(parent), FDm(dm), FImport(import) {
}

// Null for any index outside the import's rows; every accessor goes through it.
const TImportRow* TImportRowsModel::Row(int row) const {
    const auto& rows = FImport.Rows();
    if (row < 0 || static_cast<size_t>(row) >= rows.size())
        return nullptr;
    return &rows[static_cast<size_t>(row)];
}

int TImportRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(FImport.Rows().size());
}

int TImportRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : colCount;
}

QVariant TImportRowsModel::data(const QModelIndex& index, int role) const {
    // Rejects indexes of another model and any child index, since the table is flat.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TImportRow* row = Row(index.row());
    // A row without a transaction shows nothing in any role.
    if (!row || !row->Transaction)
        return {};
    const TTransaction& T = *row->Transaction;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case colAccount:
            return T.AccountName;
        case colDate:
            return T.Date.isValid() ? display::ShortDate(T.Date) : QString();
        case colCategory:
            // A category id of 0 or less shows as an empty cell.
            return T.Category > 0 ? FDm.GetCategoryNameById(0, T.Category) : QString();
        case colIn:
            // Refused rows show no amounts at all.
            return row->Status == TImportStatus::Refused ? QString() : display::FormatAmount(T.AmountIn);
        case colOut:
            return row->Status == TImportStatus::Refused ? QString() : display::FormatAmount(T.AmountOut);
        case colNotes:
            return T.Notes;
        case colLink:
            if (row->MatchId <= 0)
                return QString();
            // The match's date and notes fill the two placeholders of the Matches text.
            return iwText(iwt::Matches).arg(display::ShortDate(row->MatchDate), row->MatchNotes);
        }
        return {};
    case Qt::CheckStateRole:
        // A check state is returned only where flags() makes the cell checkable, so other cells
        // draw no box.
        if (index.column() == colAccount && TStatementImport::Storable(*row))
            return row->Ticked ? Qt::Checked : Qt::Unchecked;
        if (index.column() == colLink && row->MatchId > 0)
            return row->Link ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == colIn || index.column() == colOut)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ForegroundRole:
        // Duplicates and rows that cannot be stored are greyed with the palette's disabled text
        // colour.
        if (row->Status == TImportStatus::Duplicate || !TStatementImport::Storable(*row))
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::BackgroundRole:
        return index.row() % 2 == 1 ? QVariant(kOddRowColor) : QVariant();
    case Qt::ToolTipRole:
        switch (row->Status) {
        case TImportStatus::Duplicate:
            return iwText(iwt::AlreadyImported);
        case TImportStatus::Refused:
            return row->Message;
        case TImportStatus::Skipped:
            return T.Date.isValid() ? iwText(iwt::CardPayment) : iwText(iwt::NoDate);
        case TImportStatus::New:
            if (row->MatchId > 0)
                return iwText(iwt::MatchTip);
            return {};
        }
        return {};
    default:
        return {};
    }
}

bool TImportRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    if (role != Qt::CheckStateRole)
        return false;
    if (index.column() == colLink)
        return SetLinked(index.row(), value.toInt() == Qt::Checked);
    if (index.column() != colAccount)
        return false;
    return SetTicked(index.row(), value.toInt() == Qt::Checked);
}

bool TImportRowsModel::SetLinked(int row, bool linked) {
    const TImportRow* r = Row(row);
    if (!r || r->MatchId <= 0)
        return false;
    TImportRow& mutableRow = FImport.MutableRows()[static_cast<size_t>(row)];
    // Returns true even when nothing changed; the emitted range covers the account column too,
    // because linking clears the tick.
    if (mutableRow.Link != linked) {
        mutableRow.Link = linked;
        if (linked)
            mutableRow.Ticked = false; // linked instead of stored
        emit dataChanged(index(row, colAccount), index(row, colLink), {Qt::CheckStateRole});
    }
    return true;
}

bool TImportRowsModel::SetTicked(int row, bool ticked) {
    const TImportRow* r = Row(row);
    if (!r || !TStatementImport::Storable(*r))
        return false;
    auto& rows = FImport.MutableRows();
    TImportRow& changed = rows[static_cast<size_t>(row)];
    // Also acts when ticking a row already ticked but linked: Ticked true, Link true, then
    // ticked=true still clears Link and emits.
    if (changed.Ticked != ticked || (ticked && changed.Link)) {
        changed.Ticked = ticked;
        if (ticked)
            changed.Link = false; // stored instead of linked
        emit dataChanged(index(row, colAccount), index(row, colLink), {Qt::CheckStateRole});
    }
    return true;
}

Qt::ItemFlags TImportRowsModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const TImportRow* row = Row(index.row());
    // Mirrors the cases where data() returns a check state.
    if (index.column() == colAccount && row && TStatementImport::Storable(*row))
        f |= Qt::ItemIsUserCheckable;
    if (index.column() == colLink && row && row->MatchId > 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TImportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= colCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return section == colLink ? iwText(iwt::ColLink) : iwText(iwt::ColAccount + section);
    if (role == Qt::TextAlignmentRole && (section == colIn || section == colOut))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void TImportRowsModel::Reload() {
    // Views drop everything and query again; needed when the row count changes.
    beginResetModel();
    endResetModel();
}

void TImportRowsModel::RowChanged(int row) {
    if (row < 0 || row >= rowCount())
        return;
    emit dataChanged(index(row, 0), index(row, colCount - 1));
}

void TImportRowsModel::AllChanged() {
    // Nothing is emitted for an empty table, where index(0, 0) would be invalid.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, colCount - 1));
}

int TImportRowsModel::TickedCount() const {
    int n = 0;
    for (const TImportRow& row : FImport.Rows())
        n += row.Ticked && TStatementImport::Storable(row) ? 1 : 0;
    return n;
}
