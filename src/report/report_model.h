#pragma once

// A printed report as data: the rows, the columns they fill, the group levels the bands are made of,
// the totals and the texts of the page header and footer. One renderer (report_renderer.h) lays any
// report out in pages and paints it; the HTML and ODT exports (report_document.h) write the same
// bands as a text document. The budget's reports (budget_reports.h) are short declarations of this.

#include <QColor>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <vector>

enum class TCellKind {
    Text,   // QString
    Date,   // QDate, printed with a four-digit year
    Amount, // qint64 ten-thousandths, right-aligned, thousands separators and two decimals
    Count,  // qint64, right-aligned
};

struct TReportRow {
    QVector<QVariant> Cells; // one per column; a null cell is printed blank
    QStringList GroupKeys;   // one per group level: a new key starts a new group
    QStringList GroupTitles; // the header text of each level's group
    QColor Swatch;           // the colour shown in a colour group's header
    int Tag = 0;             // free for the column totals (the budget reports keep the net's sense here)
};

// The total of a column over the rows of a band, when it is not the plain sum.
using TColumnTotal = std::function<QVariant(const std::vector<const TReportRow*>& rows)>;

struct TReportColumn {
    QString Caption;
    double WidthMm = 20;
    TCellKind Kind = TCellKind::Text;
    bool Summed = false; // the bands' footers and the summary total this column
    bool Wrap = false;   // a long text wraps onto further lines; otherwise it is elided
    TColumnTotal Total;  // instead of the plain sum
};

struct TReportGroup {
    int TitlePx = 13;            // font height of the header line (pixels at 96 dpi)
    bool ColumnCaptions = false; // the header shows the column captions below its title
    bool Swatch = false;         // the header begins with the group's colour
    QString FooterCaption;       // "Total by group:"
};

struct TReport {
    QString Title;
    QString Period;
    QList<TReportColumn> Columns;
    QList<TReportGroup> Groups;      // outermost first
    bool CaptionsOnEveryPage = true; // the column captions under the page header of every page
    double IndentMm = 0;             // of the captions, data lines and totals
    double RightMarginMm = 10;
    int DataPx = 13;        // font height of data lines
    QString SummaryCaption; // "Total:" at the end of the report
    QString PageText = QStringLiteral("Page");
    QString OfText = QStringLiteral("of");
    std::vector<TReportRow> Rows;

    // The index of the column the total captions stand in (right-aligned): the last one before the
    // first column with a total.
    int CaptionColumn() const;
    // The total of column over rows (null for a column without a total).
    QVariant ColumnTotal(int column, const std::vector<const TReportRow*>& rows) const;
};

namespace report {

// A date with the locale's short pattern, its year always written with four digits.
QString FourDigitYearDate(const QDate& date, const QLocale& locale = QLocale());
// A cell as the report prints it; totals show zero as 0.00 (or 0), data lines leave it blank.
QString CellText(TCellKind kind, const QVariant& value, bool total, const QLocale& locale = QLocale());
inline bool RightAligned(TCellKind kind) {
    return kind == TCellKind::Amount || kind == TCellKind::Count;
}

// One band of the laid-out report, in the order it is printed.
struct TBand {
    enum Kind { GroupHeader, Data, GroupFooter, Summary } kind = Data;
    int level = 0;            // group level of headers and footers
    int row = -1;             // data lines: index into TReport::Rows
    QString text;             // headers: the title; footers and the summary: the caption
    QColor swatch;            // headers of a colour group
    QVector<QVariant> totals; // footers and the summary: one per column (null: none)
};

// The bands of a report: group headers where a group key changes, the rows, each group's footer
// with its totals and the report's summary. A report without rows has just its summary.
std::vector<TBand> MakeBands(const TReport& report);

} // namespace report
