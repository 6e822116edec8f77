/*
 * Turns a report into bands, measures each band on the target device, assigns the bands to pages,
 * and then paints the pages with QPainter. Layout must run first. It records the device, its
 * vertical dpi and the page size, and fills FBands, FHeights and FPages. Every measuring and
 * painting method reads those fields: Mm uses FDpi, and fonts are measured against FDevice.
 * PaintPage replays one page's placed bands through PaintBand, which hands cells to PaintCells and
 * all text to PaintText. Print runs layout and painting for a paged device.
 */
#include "report/report_renderer.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace report {

namespace {

// Sizes of the fixed texts in 96-dpi pixels, which Font turns into points. For example, the 19 px
// title becomes 19 * 72 / 96 = 14.25 pt.
constexpr int kTitlePx = 19;
constexpr int kPeriodPx = 12;
constexpr int kSmallPx = 11;
constexpr int kCaptionPx = 13;
constexpr int kTotalPx = 12;
// Space left free on each side of a cell inside its column span, so a cell's text width is the
// span minus twice this.
constexpr double kCellPaddingMm = 0.8;

// Countries whose usual paper is US Letter.
bool UsesLetter(QLocale::Territory t) {
    switch (t) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::Philippines:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::Venezuela:
    case QLocale::Guatemala:
    case QLocale::PuertoRico:
    case QLocale::CostaRica:
    case QLocale::Panama:
    case QLocale::DominicanRepublic:
    case QLocale::ElSalvador:
    case QLocale::Nicaragua:
        return true;
    // Every territory not listed falls back to A4 in DefaultPageSize.
    default:
        return false;
    }
}

} // namespace

QPageSize DefaultPageSize(const QLocale& locale) {
    return QPageSize(UsesLetter(locale.territory()) ? QPageSize::Letter : QPageSize::A4);
}

QPageLayout PageLayoutFor(const TReport& report, const QPageSize& size) {
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(10, 10, report.RightMarginMm, 10),
                       QPageLayout::Millimeter);
}

// Only a reference to the report is kept. It must outlive the renderer and stay unchanged between
// Layout and painting, because bands refer to its groups and rows by index.
TReportRenderer::TReportRenderer(const TReport& report, QDateTime printedAt, QLocale locale)
    : FReport(report), FPrintedAt(std::move(printedAt)), FLocale(std::move(locale)) {
}

QFont TReportRenderer::Font(int px, bool bold, bool italic) const {
    // The sizes are pixels of a 96 dpi screen; as points they print the same on any device.
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    // For example, a data size of 12 px becomes 9 pt.
    f.setPointSizeF(px * 72.0 / 96.0);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// Measured against FDevice, so the result depends on the device Layout set. The font's own height
// gets 15 percent added.
double TReportRenderer::LineHeight(const QFont& font) const {
    return QFontMetricsF(font, FDevice).height() * 1.15;
}

// One bold caption line plus the 1.2 mm below it, where PaintCaptions puts its rule.
double TReportRenderer::CaptionsHeight() const {
    return LineHeight(Font(kCaptionPx, true)) + Mm(1.2);
}

// Title line, period line and a 3 mm gap, plus the captions when they repeat on each page.
// PaintPageHeader draws the same sequence, and Layout starts each page's bands this far down.
double TReportRenderer::PageHeaderHeight() const {
    double h = LineHeight(Font(kTitlePx, true, true)) + LineHeight(Font(kPeriodPx)) + Mm(3);
    if (FReport.CaptionsOnEveryPage)
        h += CaptionsHeight();
    return h;
}

// Recomputed on each call from the column widths, the indent and FPageSize, so the spans match the
// page size of the last Layout.
std::vector<std::pair<double, double>> TReportRenderer::ColumnSpans() const {
    double total = 0;
    for (const TReportColumn& c : FReport.Columns)
        total += c.WidthMm;
    const double indent = Mm(FReport.IndentMm);
    const double available = FPageSize.width() - indent;
    // Narrower paper than the report was drawn for shrinks every column alike.
    const double scale = total > 0 && Mm(total) > available ? available / Mm(total) : 1.0;
    std::vector<std::pair<double, double>> spans;
    double x = indent;
    for (const TReportColumn& c : FReport.Columns) {
        // Example: columns totalling 200 mm on a 180 mm wide area with no indent give a scale of
        // 0.9, so a 50 mm column becomes 45 mm wide. The indent is never scaled.
        spans.emplace_back(x, Mm(c.WidthMm) * scale);
        x += Mm(c.WidthMm) * scale;
    }
    return spans;
}

double TReportRenderer::BandHeight(const TBand& band) const {
    switch (band.kind) {
    case TBand::GroupHeader: {
        const TReportGroup& g = FReport.Groups.at(band.level);
        // The title line or the 6 mm swatch box, whichever is taller, with 2 mm above and 0.8 mm
        // below. PaintBand steps through the same amounts.
        double h = Mm(2) + std::max(LineHeight(Font(g.TitlePx, true, true)), g.Swatch ? Mm(6) : 0.0) + Mm(0.8);
        if (g.ColumnCaptions)
            h += CaptionsHeight();
        return h;
    }
    case TBand::Data: {
        const QFont font = Font(FReport.DataPx);
        const double line = LineHeight(font);
        // Unwrapped columns keep the band at one line. Each wrapped column's text is measured at
        // its cell width, at least 1 pixel, against a practically unbounded height, and the
        // tallest result wins.
        double h = line;
        const auto spans = ColumnSpans();
        const TReportRow& row = FReport.Rows.at(static_cast<size_t>(band.row));
        const QFontMetricsF fm(font, FDevice);
        for (int c = 0; c < FReport.Columns.size(); ++c) {
            if (!FReport.Columns.at(c).Wrap)
                continue;
            const QString text = CellText(FReport.Columns.at(c).Kind, row.Cells.value(c), false, FLocale);
            const double width = std::max(spans[static_cast<size_t>(c)].second - 2 * Mm(kCellPaddingMm), 1.0);
            const QRectF r = fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text);
            // line - fm.height() is the extra spacing LineHeight adds, counted once however many
            // lines the text wraps to.
            h = std::max(h, r.height() + (line - fm.height()));
        }
        return h;
    }
    case TBand::GroupFooter:
        // The 0.8 mm matches PaintBand's 0.3 mm gap plus 0.5 mm under the rule, and 1.5 mm stays
        // empty below the totals. The summary's 2 mm is its 1 mm plus 1 mm.
        return Mm(0.8) + LineHeight(Font(kTotalPx, true)) + Mm(1.5);
    case TBand::Summary:
        return Mm(2) + LineHeight(Font(kTotalPx, true));
    }
    return 0;
}

// Must be called again whenever the device or page size changes, because every height and span
// depends on them.
void TReportRenderer::Layout(QPaintDevice& device, const QSizeF& pageSize) {
    FDevice = &device;
    FDpi = device.logicalDpiY();
    FPageSize = pageSize;
    FBands = MakeBands(FReport);
    FHeights.clear();
    for (const TBand& b : FBands)
        FHeights.push_back(BandHeight(b));
    FPages.clear();
    const double top = PageHeaderHeight();
    // Keeps room at the bottom for the footer line plus 1 mm.
    const double bottom = FPageSize.height() - LineHeight(Font(kSmallPx)) - Mm(1);
    // One page always exists, so a report without bands still has one page with only its header.
    FPages.emplace_back();
    double y = top;
    for (size_t i = 0; i < FBands.size(); ++i) {
        double needed = FHeights[i];
        // A group header stays with the line that follows it.
        if (FBands[i].kind == TBand::GroupHeader && i + 1 < FBands.size())
            needed += FHeights[i + 1];
        // The y > top test places a band on the current page whenever that page is still empty,
        // even if the band is taller than the space left. Without it such a band would add pages
        // without end.
        if (y + needed > bottom && y > top) {
            FPages.emplace_back();
            y = top;
        }
        FPages.back().push_back({static_cast<int>(i), y});
        // Only the band's own height advances y. The following band's height was added above only
        // to decide the page break.
        y += FHeights[i];
    }
}

// Runs from the first column's left edge to the last column's right edge, or across the full width
// when there are no columns. widthPx is in 96-dpi pixels scaled to the device, at least 1 device
// pixel. For example, 2 px at 300 dpi is 6.25.
void TReportRenderer::PaintRule(QPainter& p, double y, double widthPx) const {
    const auto spans = ColumnSpans();
    const double left = spans.empty() ? 0 : spans.front().first;
    const double right = spans.empty() ? FPageSize.width() : spans.back().first + spans.back().second;
    const double h = std::max(widthPx * FDpi / 96.0, 1.0);
    p.fillRect(QRectF(left, y, right - left, h), Qt::black);
}

void TReportRenderer::PaintText(QPainter& p, const QRectF& cell, const QString& text, const QFont& font,
                                Qt::Alignment align, bool wrap) const {
    // Empty text, or a cell with no width, draws nothing.
    if (text.isEmpty() || cell.width() <= 0)
        return;
    // save and restore keep this cell's clip and font from reaching the cells painted after it.
    p.save();
    p.setClipRect(cell);
    QFont f = font;
    QFontMetricsF fm(f, FDevice);
    if (wrap) {
        p.setFont(f);
        p.drawText(cell, static_cast<int>(align | Qt::AlignTop | Qt::TextWordWrap), text);
    } else if (align & Qt::AlignRight) {
        // Figures are never cut: one that does not fit is drawn in a smaller size.
        while (fm.horizontalAdvance(text) > cell.width() && f.pointSizeF() > 4) {
            // Each step shrinks the size by 10 percent. The loop stops once the text fits or the
            // size is 4 pt or less, whichever comes first.
            f.setPointSizeF(f.pointSizeF() * 0.9);
            fm = QFontMetricsF(f, FDevice);
        }
        p.setFont(f);
        p.drawText(cell, static_cast<int>(align | Qt::AlignVCenter), text);
    } else {
        p.setFont(f);
        // Left-aligned single-line text is shortened with an ellipsis at the right to the cell
        // width.
        p.drawText(cell, static_cast<int>(align | Qt::AlignVCenter), fm.elidedText(text, Qt::ElideRight, cell.width()));
    }
    p.restore();
}

// Captions of right-aligned columns are right-aligned so they sit over their figures. The 2 px
// rule goes under the caption line, and the return value is the y just below the captions.
double TReportRenderer::PaintCaptions(QPainter& p, double y) const {
    const QFont font = Font(kCaptionPx, true);
    const double line = LineHeight(font);
    const auto spans = ColumnSpans();
    const double pad = Mm(kCellPaddingMm);
    for (int c = 0; c < FReport.Columns.size(); ++c) {
        const TReportColumn& col = FReport.Columns.at(c);
        const auto [x, w] = spans[static_cast<size_t>(c)];
        PaintText(p, QRectF(x + pad, y, w - 2 * pad, line), col.Caption, font,
                  RightAligned(col.Kind) ? Qt::AlignRight : Qt::AlignLeft, false);
    }
    PaintRule(p, y + line, 2);
    return y + CaptionsHeight();
}

// Cells are matched to columns by index. A row or totals vector shorter than the columns passes an
// empty QVariant for the missing ones.
void TReportRenderer::PaintCells(QPainter& p, const QVector<QVariant>& cells, double y, double height,
                                 const QFont& font, bool total) const {
    const auto spans = ColumnSpans();
    const double pad = Mm(kCellPaddingMm);
    const double line = LineHeight(font);
    for (int c = 0; c < FReport.Columns.size(); ++c) {
        const TReportColumn& col = FReport.Columns.at(c);
        const auto [x, w] = spans[static_cast<size_t>(c)];
        // Totals never wrap. Wrapped cells get the band's full height and the others one line.
        const bool wrap = col.Wrap && !total;
        const QRectF cell(x + pad, y, w - 2 * pad, wrap ? height : line);
        PaintText(p, cell, CellText(col.Kind, cells.value(c), total, FLocale), font,
                  RightAligned(col.Kind) ? Qt::AlignRight : Qt::AlignLeft, wrap);
    }
}

void TReportRenderer::PaintBand(QPainter& p, const TBand& band, double y, double height) const {
    const auto spans = ColumnSpans();
    const double pad = Mm(kCellPaddingMm);
    switch (band.kind) {
    case TBand::GroupHeader: {
        const TReportGroup& g = FReport.Groups.at(band.level);
        const QFont font = Font(g.TitlePx, true, true);
        const double line = std::max(LineHeight(font), g.Swatch ? Mm(6) : 0.0);
        // Titles are indented 5 mm per level but never past the report's indent. For example,
        // level 3 with IndentMm 12 starts at 12 mm, not 15.
        double x = Mm(std::min(5.0 * band.level, FReport.IndentMm));
        y += Mm(2);
        if (g.Swatch) {
            // The 25 by 5 mm box is centred vertically in the line and filled white when the band
            // has no valid colour. The title then starts 28 mm further right, 3 mm after the box.
            const QRectF swatch(x, y + (line - Mm(5)) / 2, Mm(25), Mm(5));
            p.fillRect(swatch, band.swatch.isValid() ? band.swatch : QColor(Qt::white));
            p.setPen(QPen(Qt::black, 0));
            p.drawRect(swatch);
            x += Mm(28);
        }
        PaintText(p, QRectF(x, y, FPageSize.width() - x, line), band.text, font, Qt::AlignLeft, false);
        y += line;
        PaintRule(p, y, 1);
        y += Mm(0.8);
        if (g.ColumnCaptions)
            PaintCaptions(p, y);
        return;
    }
    case TBand::Data: {
        const TReportRow& row = FReport.Rows.at(static_cast<size_t>(band.row));
        PaintCells(p, row.Cells, y, height, Font(FReport.DataPx), false);
        return;
    }
    case TBand::GroupFooter:
    case TBand::Summary: {
        const bool summary = band.kind == TBand::Summary;
        y += summary ? Mm(1) : Mm(0.3);
        PaintRule(p, y, summary ? 2 : 1);
        y += summary ? Mm(1) : Mm(0.5);
        const QFont font = Font(kTotalPx, true);
        PaintCells(p, band.totals, y, LineHeight(font), font, true);
        const int c = FReport.CaptionColumn();
        if (!FReport.Columns.isEmpty()) {
            // The caption may reach left over the columns without totals before it.
            const double right = spans[static_cast<size_t>(c)].first + spans[static_cast<size_t>(c)].second - pad;
            // The text box runs from the first column's padded left edge to the caption column's
            // padded right edge and is right-aligned, so the caption ends where that column's text
            // ends.
            PaintText(p, QRectF(spans.front().first + pad, y, right - spans.front().first - pad, LineHeight(font)),
                      band.text, font, Qt::AlignRight, false);
        }
        return;
    }
    }
}

void TReportRenderer::PaintPageHeader(QPainter& p, int page) const {
    const QFont title = Font(kTitlePx, true, true);
    const QFont period = Font(kPeriodPx);
    const QFont small = Font(kSmallPx);
    const double width = FPageSize.width();
    const QString stamp = FourDigitYearDate(FPrintedAt.date(), FLocale) + u' ' +
                          FLocale.toString(FPrintedAt.time(), QLocale::ShortFormat);
    // The stamp's width is measured first, so the title gets only the width left over and is
    // elided before it reaches the time.
    const double stampWidth = QFontMetricsF(small, FDevice).horizontalAdvance(stamp) + Mm(2);
    double y = 0;
    PaintText(p, QRectF(0, y, width - stampWidth, LineHeight(title)), FReport.Title, title, Qt::AlignLeft, false);
    PaintText(p, QRectF(width - stampWidth, y, stampWidth, LineHeight(small)), stamp, small, Qt::AlignRight, false);
    y += LineHeight(title);
    PaintText(p, QRectF(0, y, width, LineHeight(period)), FReport.Period, period, Qt::AlignLeft, false);
    y += LineHeight(period) + Mm(3);
    if (FReport.CaptionsOnEveryPage)
        PaintCaptions(p, y);
    // For example, page index 1 of 5 with PageText "Page" and OfText "of" reads "Page 2 of 5".
    const QString footer =
        QStringLiteral("%1 %2 %3 %4").arg(FReport.PageText).arg(page + 1).arg(FReport.OfText).arg(PageCount());
    const double line = LineHeight(small);
    // Drawn in the strip Layout keeps free below its bottom limit.
    PaintText(p, QRectF(0, FPageSize.height() - line, width, line), footer, small, Qt::AlignRight, false);
}

void TReportRenderer::PaintPage(QPainter& painter, int page) const {
    // A page number outside the laid-out range paints nothing.
    if (page < 0 || page >= PageCount())
        return;
    painter.save();
    painter.setPen(Qt::black);
    PaintPageHeader(painter, page);
    for (const Placed& placed : FPages[static_cast<size_t>(page)]) {
        // The pen is reset before each band because PaintBand sets a zero-width pen to draw the
        // swatch border.
        painter.setPen(Qt::black);
        PaintBand(painter, FBands[static_cast<size_t>(placed.band)], placed.y,
                  FHeights[static_cast<size_t>(placed.band)]);
    }
    painter.restore();
}

void TReportRenderer::Print(QPagedPaintDevice& device) {
    // The page size comes from the device's own layout in pixels at its vertical dpi, so measuring
    // and painting share the device's units. QPainter opens on the first page, and newPage comes
    // only before each later one.
    const QSizeF size = device.pageLayout().paintRectPixels(device.logicalDpiY()).size();
    Layout(device, size);
    QPainter painter(&device);
    for (int page = 0; page < PageCount(); ++page) {
        if (page > 0)
            device.newPage();
        PaintPage(painter, page);
    }
}

} // namespace report
