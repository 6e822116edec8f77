#pragma once

// A report written to a file: PDF through the page renderer, HTML and ODT as a text document that
// holds the same bands (title, period, a table with group headers, rows, group totals and the summary).

#include "report/report_model.h"

#include <QDateTime>
#include <QPageSize>

#include <memory>
#include <optional>

class QTextDocument;

namespace report {

enum class TExportFormat { Pdf, Html, Odt };

// The format a file name asks for by its extension (.pdf, .html or .htm, .odt); none for others.
std::optional<TExportFormat> FormatOfFileName(const QString& fileName);

// The report as a text document.
std::unique_ptr<QTextDocument> ToDocument(const TReport& report, const QDateTime& printedAt,
                                          const QLocale& locale = QLocale());

// Writes the report to fileName; the file appears whole or not at all. A file that cannot be
// written throws TFileWriteError with the reason.
void WriteReport(const TReport& report, const QString& fileName, TExportFormat format, const QPageSize& paper,
                 const QDateTime& printedAt = QDateTime::currentDateTime(), const QLocale& locale = QLocale());

} // namespace report
