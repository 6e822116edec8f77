#pragma once

// Lays a report (report_model.h) out in pages and paints them with QPainter: onto a PDF, a printer
// or the print preview. The page header holds the title, the period line and the time of printing,
// and (when the report asks) the column captions; the page footer "Page N of M". Texts are elided
// or wrapped inside their column and clipped to it, so nothing is drawn over the next column; an
// amount that does not fit is drawn smaller, never cut.

#include "report/report_model.h"

#include <QDateTime>
#include <QFont>
#include <QPageLayout>
#include <QSizeF>

#include <vector>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace report {

// The paper a report is printed on when the user has not chosen: US Letter where the locale's
// country uses it, else A4.
QPageSize DefaultPageSize(const QLocale& locale = QLocale());
// The page layout of a report: portrait, margins 10 mm (the right one as the report says).
QPageLayout PageLayoutFor(const TReport& report, const QPageSize& size);

class TReportRenderer {
public:
    explicit TReportRenderer(const TReport& report, QDateTime printedAt = QDateTime::currentDateTime(),
                             QLocale locale = QLocale());

    // Lays the report out for pages whose painted area (inside the margins) is pageSize device pixels
    // of device (which gives the fonts' resolution).
    void Layout(QPaintDevice& device, const QSizeF& pageSize);
    int PageCount() const { return static_cast<int>(FPages.size()); }
    // Paints one page (0-based) with the painter's origin at the top left of the painted area.
    void PaintPage(QPainter& painter, int page) const;
    // Lays out and paints every page onto device (a PDF writer or a printer, with its page layout set).
    void Print(QPagedPaintDevice& device);

private:
    struct Placed {
        int band;
        double y;
    };
    double Mm(double mm) const { return mm * FDpi / 25.4; }
    QFont Font(int px, bool bold = false, bool italic = false) const;
    double LineHeight(const QFont& font) const;
    double BandHeight(const TBand& band) const;
    double PageHeaderHeight() const;
    double CaptionsHeight() const;
    // The x offset and width of each column.
    std::vector<std::pair<double, double>> ColumnSpans() const;
    void PaintPageHeader(QPainter& p, int page) const;
    double PaintCaptions(QPainter& p, double y) const;
    void PaintBand(QPainter& p, const TBand& band, double y, double height) const;
    void PaintCells(QPainter& p, const QVector<QVariant>& cells, double y, double height, const QFont& font,
                    bool total) const;
    void PaintText(QPainter& p, const QRectF& cell, const QString& text, const QFont& font, Qt::Alignment align,
                   bool wrap) const;
    void PaintRule(QPainter& p, double y, double widthPx) const;

    const TReport& FReport;
    QDateTime FPrintedAt;
    QLocale FLocale;
    QPaintDevice* FDevice = nullptr;
    double FDpi = 96;
    QSizeF FPageSize;
    std::vector<TBand> FBands;
    std::vector<double> FHeights;
    std::vector<std::vector<Placed>> FPages;
};

} // namespace report
