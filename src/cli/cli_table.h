#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

class QTemporaryFile;

// The rows of a listing as quillfen-cli prints them: columns aligned under a header (two blanks
// between columns, no blanks at the end of a line, line breaks inside a cell shown as blanks), or
// CSV with --csv (a cell holding a comma, a quote or a line break in double quotes, quotes doubled).
//
// Rows are added one at a time and printed together by Finish: the aligned form needs the widest
// cell of every column first, and a listing that turns out void (an import that stops) prints
// nothing. The rows are held as UTF-8; past a few megabytes they go to a temporary file, so a
// listing of any length costs no memory per row.
class TCliTable {
public:
    TCliTable(const QStringList& header, bool csv, std::FILE* out = stdout);
    ~TCliTable();
    TCliTable(const TCliTable&) = delete;
    TCliTable& operator=(const TCliTable&) = delete;

    // One cell per column of the header.
    void AddRow(std::initializer_list<QStringView> cells);
    void AddRow(const QStringList& cells);
    // Forgets the rows added so far.
    void Clear();
    // Prints the header and every row, then flushes the output. Throws std::runtime_error when the
    // held rows cannot be written or read back.
    void Finish();

    // One cell as the CSV form writes it.
    static QString CsvCell(const QString& text);

private:
    template <typename Cells> void Add(const Cells& cells);
    void Spill();
    void Emit(const char* data, qsizetype size);
    void EmitHeld(const QByteArray& held, qsizetype& used);
    void EmitLine(QByteArray& line);

    QStringList FHeader;
    bool FCsv;
    std::FILE* FOut;
    std::vector<qsizetype> FWidths; // in UTF-16 units, as the text is measured on screen
    QByteArray FHeld;               // rows not yet in the temporary file
    std::unique_ptr<QTemporaryFile> FSpill;
    QByteArray FLine; // scratch for one line
    QByteArray FCell; // scratch for one cell
};
