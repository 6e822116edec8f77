#include "report/report_document.h"

#include "app/utilities.h"
#include "report/report_renderer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>

namespace report {

std::optional<TExportFormat> FormatOfFileName(const QString& fileName) {
    // The suffix is lowercased, so "Report.PDF" means PDF; only the text after the last dot
    // counts, so "a.pdf.bak" and a name without an extension give none.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"pdf")
        return TExportFormat::Pdf;
    if (suffix == u"html" || suffix == u"htm")
        return TExportFormat::Html;
    if (suffix == u"odt")
        return TExportFormat::Odt;
    return std::nullopt;
}

std::unique_ptr<QTextDocument> ToDocument(const TReport& report, const QDateTime& printedAt, const QLocale& locale) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setMetaInformation(QTextDocument::DocumentTitle, report.Title);
    QTextCursor cursor(doc.get());
    QTextCharFormat title;
    title.setFontPointSize(14);
    title.setFontWeight(QFont::Bold);
    title.setFontItalic(true);
    cursor.insertText(report.Title, title);
    QTextCharFormat plain;
    plain.setFontPointSize(9);
    cursor.insertBlock();
    cursor.insertText(report.Period, plain);
    cursor.insertBlock();
    cursor.insertText(FourDigitYearDate(printedAt.date(), locale) + u' ' +
                          locale.toString(printedAt.time(), QLocale::ShortFormat),
                      plain);
    cursor.insertBlock();

    // A report without columns still gets a one-column table, so the header row and the merged
    // group headers have a cell.
    const int columns = std::max(1, static_cast<int>(report.Columns.size()));
    QTextTableFormat tableFormat;
    // The captions fill row 0, and the table repeats that header row at the top of each page when
    // the document is paginated.
    tableFormat.setHeaderRowCount(1);
    tableFormat.setCellPadding(2);
    tableFormat.setCellSpacing(0);
    tableFormat.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    QTextTable* table = cursor.insertTable(1, columns, tableFormat);
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat groupFormat = bold;
    groupFormat.setFontItalic(true);

    const auto put = [&](int row, int column, const QString& text, const QTextCharFormat& format, bool right) {
        QTextCursor c = table->cellAt(row, column).firstCursorPosition();
        QTextBlockFormat block;
        block.setAlignment(right ? Qt::AlignRight : Qt::AlignLeft);
        c.setBlockFormat(block);
        c.insertText(text, format);
    };
    for (int c = 0; c < report.Columns.size(); ++c)
        put(0, c, report.Columns.at(c).Caption, bold, RightAligned(report.Columns.at(c).Kind));

    for (const TBand& band : MakeBands(report)) {
        // Every band adds exactly one table row, so the row to fill is always the last one.
        table->appendRows(1);
        const int row = table->rows() - 1;
        switch (band.kind) {
        case TBand::GroupHeader: {
            // A group header spans the full width; its cell is coloured only when the band's
            // swatch is valid and the group asks for one.
            table->mergeCells(row, 0, 1, columns);
            QTextCharFormat format = groupFormat;
            if (band.swatch.isValid() && report.Groups.at(band.level).Swatch) {
                QTextTableCellFormat cellFormat;
                cellFormat.setBackground(band.swatch);
                table->cellAt(row, 0).setFormat(cellFormat);
            }
            put(row, 0, band.text, format, false);
            break;
        }
        case TBand::Data: {
            const TReportRow& data = report.Rows.at(static_cast<size_t>(band.row));
            for (int c = 0; c < report.Columns.size(); ++c) {
                const TReportColumn& col = report.Columns.at(c);
                // Data cells are written as non-totals, so a zero count prints blank.
                put(row, c, CellText(col.Kind, data.Cells.value(c), false, locale), plain, RightAligned(col.Kind));
            }
            break;
        }
        case TBand::GroupFooter:
        case TBand::Summary: {
            // Footers and the summary write only the caption column and the summed columns: with
            // columns Text, Date and Amount (summed), the caption stands right-aligned in the Date
            // column. If the caption column is itself summed, it gets the caption and not the
            // total.
            const int caption = report.CaptionColumn();
            for (int c = 0; c < report.Columns.size(); ++c) {
                const TReportColumn& col = report.Columns.at(c);
                if (c == caption)
                    put(row, c, band.text, bold, true);
                else if (col.Summed)
                    put(row, c, CellText(col.Kind, band.totals.value(c), true, locale), bold, true);
            }
            break;
        }
        }
    }
    return doc;
}

void WriteReport(const TReport& report, const QString& fileName, TExportFormat format, const QPageSize& paper,
                 const QDateTime& printedAt, const QLocale& locale) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw TFileWriteError(QStringLiteral("Cannot create %1: %2").arg(fileName, file.errorString()));
    bool written = true;
    // PDF is painted by TReportRenderer at 300 dpi with the layout from PageLayoutFor, not from
    // the text document.
    if (format == TExportFormat::Pdf) {
        QPdfWriter pdf(&file);
        pdf.setResolution(300);
        pdf.setTitle(report.Title);
        pdf.setCreator(QStringLiteral("Quillfen"));
        pdf.setPageLayout(PageLayoutFor(report, paper));
        TReportRenderer renderer(report, printedAt, locale);
        renderer.Print(pdf);
    } else {
        // The writers close their device when done, which a save file does not allow: they write
        // into memory, and the bytes go to the file.
        const std::unique_ptr<QTextDocument> doc = ToDocument(report, printedAt, locale);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QTextDocumentWriter writer(&buffer, format == TExportFormat::Html ? QByteArrayLiteral("HTML")
                                                                          : QByteArrayLiteral("ODF"));
        // The export counts as written only when the writer succeeds and every buffered byte
        // reaches the file.
        written = writer.write(doc.get()) && file.write(buffer.data()) == buffer.data().size();
    }
    // Without a commit the save file drops its temporary data, so a failure leaves any file
    // already at fileName as it was.
    if (!written || !file.commit())
        throw TFileWriteError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()));
}

} // namespace report
