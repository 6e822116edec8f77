/*
 * Decides which column takes the total captions, totals columns, formats cells and cuts rows into
 * bands. MakeBands walks the rows in stored order and compares each row's group keys with the
 * previous row's, so rows must arrive sorted by group. It calls ColumnTotal for each footer and
 * for the summary.
 */
#include "report/report_model.h"

#include "app/money.h"
#include "domain/display_format.h"

int TReport::CaptionColumn() const {
    // Columns Text, Text, Amount (summed), Count give 1. A summed first column gives 0, and no
    // summed column gives the last index.
    int caption = 0;
    for (int c = 0; c < Columns.size(); ++c) {
        if (Columns.at(c).Summed)
            break;
        caption = c;
    }
    return caption;
}

QVariant TReport::ColumnTotal(int column, const std::vector<const TReportRow*>& rows) const {
    const TReportColumn& col = Columns.at(column);
    if (!col.Summed)
        return QVariant();
    // A column's own Total replaces the sum. Otherwise null cells are skipped and the rest are
    // added as qint64 units, which gives 0 for no rows.
    if (col.Total)
        return col.Total(rows);
    qint64 sum = 0;
    for (const TReportRow* row : rows) {
        const QVariant v = row->Cells.value(column);
        if (!v.isNull())
            sum = money::AddUnits(sum, v.toLongLong());
    }
    return sum;
}

namespace report {

QString FourDigitYearDate(const QDate& date, const QLocale& locale) {
    if (!date.isValid())
        return QString();
    QString pattern = locale.dateFormat(QLocale::ShortFormat);
    if (pattern.isEmpty())
        pattern = QStringLiteral("M/d/yyyy");
    // A run of y letters of any length becomes "yyyy".
    QString fixed;
    // "dd.MM.yy" becomes "dd.MM.yyyy", and "M/d/yyyy" stays as it is.
    for (int i = 0; i < pattern.size();) {
        if (pattern.at(i) == u'y') {
            while (i < pattern.size() && pattern.at(i) == u'y')
                ++i;
            fixed += QStringLiteral("yyyy");
        } else {
            fixed += pattern.at(i++);
        }
    }
    return locale.toString(date, fixed);
}

QString CellText(TCellKind kind, const QVariant& value, bool total, const QLocale& locale) {
    if (value.isNull())
        return QString();
    switch (kind) {
    case TCellKind::Text:
        return value.toString();
    case TCellKind::Date:
        return FourDigitYearDate(value.toDate(), locale);
    case TCellKind::Amount:
        return display::FormatUnits(total ? QStringLiteral(",0.00;-,0.00") : display::AmountFormat(),
                                    value.toLongLong(), locale)
            .trimmed();
    case TCellKind::Count:
        return total || value.toLongLong() != 0 ? locale.toString(value.toLongLong()) : QString();
    }
    return QString();
}

std::vector<TBand> MakeBands(const TReport& report) {
    std::vector<TBand> bands;
    const int levels = static_cast<int>(report.Groups.size());
    // open[l] holds the rows of the group now open at level l. Each row joins every level's list,
    // and a list is emptied when its footer is emitted.
    std::vector<std::vector<const TReportRow*>> open(static_cast<size_t>(levels));
    std::vector<const TReportRow*> all;
    const auto totals = [&report](const std::vector<const TReportRow*>& rows) {
        QVector<QVariant> t;
        for (int c = 0; c < report.Columns.size(); ++c)
            t << report.ColumnTotal(c, rows);
        return t;
    };
    const auto closeFrom = [&](int level) {
        // Footers come innermost first, and a level with no rows is skipped, so the first row
        // closes nothing.
        for (int l = levels - 1; l >= level; --l) {
            if (open[static_cast<size_t>(l)].empty())
                continue;
            TBand footer;
            footer.kind = TBand::GroupFooter;
            footer.level = l;
            footer.text = report.Groups.at(l).FooterCaption;
            footer.totals = totals(open[static_cast<size_t>(l)]);
            bands.push_back(footer);
            open[static_cast<size_t>(l)].clear();
        }
    };
    const TReportRow* previous = nullptr;
    for (size_t i = 0; i < report.Rows.size(); ++i) {
        const TReportRow& row = report.Rows[i];
        int changed = levels; // the outermost level whose key differs from the row before
        for (int l = 0; l < levels; ++l)
            if (!previous || previous->GroupKeys.value(l) != row.GroupKeys.value(l)) {
                changed = l;
                break;
            }
        closeFrom(changed);
        // Every level from the changed one inwards gets a new header, even when its own key equals
        // the previous row's.
        for (int l = changed; l < levels; ++l) {
            TBand header;
            header.kind = TBand::GroupHeader;
            header.level = l;
            header.text = row.GroupTitles.value(l);
            header.swatch = row.Swatch;
            bands.push_back(header);
        }
        TBand data;
        data.row = static_cast<int>(i);
        bands.push_back(data);
        for (auto& rows : open)
            rows.push_back(&row);
        all.push_back(&row);
        previous = &row;
    }
    // With no rows nothing is open, and only the summary follows, with totals over no rows.
    closeFrom(0);
    TBand summary;
    summary.kind = TBand::Summary;
    summary.text = report.SummaryCaption;
    summary.totals = totals(all);
    bands.push_back(summary);
    return bands;
}

} // namespace report
