/*
 * Lets the user set how a CSV statement file is read: the separator, the header row, the date
 * order and the role of each column. Prepare reads the first rows with TCSVReader and rebuilds the
 * column grid with one role combo per column. The roles come from a layout saved for the same
 * header, or else from GuessColumns. Each role the user picks goes through RoleChosen, which keeps
 * roles unique, and UpdatePreview then parses the file with the current options to fill the
 * preview grid and the problem label. On Proceed the role map is checked, the layout is saved, and
 * Options gives the result.
 */
#include "ui/import/csv_config_dialog.h"

#include "app/settings_store.h"
#include "domain/display_format.h"
#include "import/date_helper.h"
#include "import/import_context.h"
#include "ui/import/import_texts.h"
#include "ui/window_translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// These are the combo's fixed entries, with the tab shown as "[Tab]". SelectSeparator appends any
// other separator the reader reports.
const QStringList& SeparatorItems() {
    static const QStringList items{QStringLiteral(","), QStringLiteral(";"), QStringLiteral("[Tab]"),
                                   QStringLiteral(":"), QStringLiteral("@"), QStringLiteral("|")};
    return items;
}

// The tab becomes its display text, and any other character is shown as itself, matching
// ChosenSeparator.
QString SeparatorItem(QChar separator) {
    return separator == u'\t' ? QStringLiteral("[Tab]") : QString(separator);
}

// The layout remembered for a header: version, date order and one role per column.
constexpr char kLayoutVersion[] = "1";

} // namespace

// Returns false and leaves options unchanged when the name is not a regular file, when the first
// read fails, or when the user cancels. options.DateFormat is used only to preselect the date
// order.
bool TfmCSVConfig::GetCSVConfig(QWidget* parent, TSettingsStore* settings, const QString& fileName,
                                TImportOptions& options) {
    if (!QFileInfo(fileName).isFile())
        return false;
    TfmCSVConfig fm(fileName, settings, options.DateFormat, parent);
    if (!fm.Prepare())
        return false;
    if (fm.exec() != QDialog::Accepted)
        return false;
    options = fm.Options();
    return true;
}

TfmCSVConfig::TfmCSVConfig(QString fileName, TSettingsStore* settings, const QString& dateFormat, QWidget* parent)
    : QDialog(parent), FFileName(std::move(fileName)), FSettings(settings) {
    setObjectName(QStringLiteral("fmCSVConfig"));
    setWindowTitle(iwText(iwt::CsvCaption));
    setSizeGripEnabled(true);

    cbFieldSeparator = new QComboBox(this);
    cbFieldSeparator->setObjectName(QStringLiteral("cbFieldSeparator"));
    cbFieldSeparator->addItems(SeparatorItems());
    ckHeaderRow = new QCheckBox(iwText(iwt::CsvHeaderRow), this);
    ckHeaderRow->setObjectName(QStringLiteral("ckHeaderRow"));
    ckHeaderRow->setChecked(true);
    cbDateOrder = new QComboBox(this);
    cbDateOrder->setObjectName(QStringLiteral("cbDateOrder"));
    // Each item shows the format in upper case and keeps the original as its data. A given format
    // that is not in the list falls back to the first entry.
    for (const QString& format : TDateHelper::GetDefaultDateFormats())
        cbDateOrder->addItem(format.toUpper(), format);
    const int order = cbDateOrder->findData(dateFormat);
    cbDateOrder->setCurrentIndex(order >= 0 ? order : 0);

    grFile = new QTableWidget(this);
    grFile->setObjectName(QStringLiteral("grFile"));
    grFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grFile->setSelectionMode(QAbstractItemView::NoSelection);
    grPreview = new QTableWidget(this);
    grPreview->setObjectName(QStringLiteral("grPreview"));
    grPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grPreview->verticalHeader()->hide();
    laProblem = new QLabel(this);
    laProblem->setObjectName(QStringLiteral("laProblem"));
    laProblem->setWordWrap(true);
    QPalette warn = laProblem->palette();
    warn.setColor(QPalette::WindowText, Qt::red);
    laProblem->setPalette(warn);
    btProceed = new QPushButton(iwText(iwt::CsvProceed), this);
    btProceed->setObjectName(QStringLiteral("btProceed"));
    btProceed->setDefault(true);
    btCancel = new QPushButton(iwText(iwt::CsvCancel), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* top = new QHBoxLayout;
    auto* sepLabel = new QLabel(iwText(iwt::CsvSeparator), this);
    sepLabel->setBuddy(cbFieldSeparator);
    top->addWidget(sepLabel);
    top->addWidget(cbFieldSeparator);
    top->addSpacing(12);
    top->addWidget(ckHeaderRow);
    top->addSpacing(12);
    auto* dateLabel = new QLabel(iwText(iwt::CsvDateOrder), this);
    dateLabel->setBuddy(cbDateOrder);
    top->addWidget(dateLabel);
    top->addWidget(cbDateOrder);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(laProblem, 1);
    buttons->addWidget(btProceed);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(iwText(iwt::CsvColumns), this));
    layout->addWidget(grFile, 3);
    layout->addWidget(new QLabel(iwText(iwt::CsvPreview), this));
    layout->addWidget(grPreview, 2);
    layout->addLayout(buttons);

    // Separator and header changes read the file again. The date order only affects parsing, so it
    // just refreshes the preview. activated fires only on the user's own choice, so the
    // setCurrentIndex calls in Prepare and RoleChosen do not trigger these handlers.
    connect(cbFieldSeparator, &QComboBox::activated, this, [this] { Prepare(); });
    connect(ckHeaderRow, &QCheckBox::clicked, this, [this] { Prepare(); });
    connect(cbDateOrder, &QComboBox::activated, this, [this] { UpdatePreview(); });
    connect(btProceed, &QPushButton::clicked, this, &TfmCSVConfig::btProceedClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 600);
    TranslateWindow(*this, QStringLiteral("TfmCSVConfig"), {&CsvConfigTextSection()});
}

QChar TfmCSVConfig::ChosenSeparator() const {
    const QString text = cbFieldSeparator->currentText();
    // Maps "[Tab]" back to a tab character. Empty text gives a null QChar, the same value Prepare
    // passes on its first read.
    if (text == QLatin1String("[Tab]"))
        return u'\t';
    return text.isEmpty() ? QChar() : text.at(0);
}

void TfmCSVConfig::SelectSeparator(QChar separator) {
    const QString item = SeparatorItem(separator);
    int index = cbFieldSeparator->findText(item);
    // A separator the reader used that is not one of the fixed items is added, so the combo can
    // show it.
    if (index < 0) {
        cbFieldSeparator->addItem(item);
        index = cbFieldSeparator->count() - 1;
    }
    cbFieldSeparator->setCurrentIndex(index);
}

bool TfmCSVConfig::Prepare() {
    // The first call is recognised by a table with neither column names nor an error. Only then is
    // the separator left null; later calls pass the combo's choice. The header argument is -1 when
    // checked and -2 when not, and Options also uses -2 for "no header".
    const bool first = FTable.ColumnNames.isEmpty() && FTable.Error.isEmpty();
    const QChar separator = first ? QChar() : ChosenSeparator();
    const int headerRow = ckHeaderRow->isChecked() ? -1 : -2;
    TCSVTable table;
    // At most kPreviewRows data rows are read. On failure the error is kept in FTable, so the next
    // call is not taken as the first, and the grids keep their old contents.
    if (!TCSVReader::OpenCSV(FFileName, separator, table, headerRow, kPreviewRows)) {
        laProblem->setText(table.Error);
        FTable = table;
        return false;
    }
    FTable = table;
    // While FUpdating is set, UpdatePreview returns at once. The flag is cleared just before the
    // one call at the end.
    FUpdating = true;
    SelectSeparator(FTable.Separator);
    // The widgets follow the reader's result, showing the separator and header decision it made.
    ckHeaderRow->setChecked(FTable.HasHeader);

    const int columns = static_cast<int>(FTable.ColumnNames.size());
    grFile->clear();
    grFile->setColumnCount(columns);
    // Row 0 holds the role combos and the following rows hold the data. With 3 data rows the
    // vertical labels are "", 1, 2 and 3.
    grFile->setRowCount(1 + static_cast<int>(FTable.Rows.size()));
    grFile->setHorizontalHeaderLabels(FTable.ColumnNames);
    QStringList rowLabels{QString()};
    for (int r = 0; r < FTable.Rows.size(); ++r)
        rowLabels << QString::number(r + 1);
    grFile->setVerticalHeaderLabels(rowLabels);
    cbColumns.clear();
    for (int c = 0; c < columns; ++c) {
        auto* combo = new QComboBox(grFile);
        combo->setObjectName(QStringLiteral("cbColumn%1").arg(c));
        // Items are added in role order with the role as their data, and elsewhere a role is
        // selected by passing it as the index. Their texts are looked up at the matching offsets
        // from CsvRoleIgnore.
        for (int role = roIgnore; role < roCount; ++role)
            combo->addItem(iwText(iwt::CsvRoleIgnore + role), role);
        // Captures the column index by value. The combos are made again on every Prepare, so the
        // index always matches its column.
        connect(combo, &QComboBox::activated, this, [this, c] { RoleChosen(c); });
        grFile->setCellWidget(0, c, combo);
        cbColumns << combo;
        for (int r = 0; r < FTable.Rows.size(); ++r)
            grFile->setItem(r + 1, c, new QTableWidgetItem(FTable.Rows[r].value(c)));
    }
    // A layout saved for this exact separator and header comes first; otherwise roles are guessed
    // from the names and rows.
    if (!RestoreLayout())
        SetColumns(TCSVReader::GuessColumns(FTable.ColumnNames, FTable.Rows));
    grFile->resizeColumnsToContents();
    // Each column is widened to at least its combo's width, but to no more than 320 pixels.
    for (int c = 0; c < columns; ++c)
        grFile->setColumnWidth(c, std::min(std::max(grFile->columnWidth(c), cbColumns[c]->sizeHint().width()), 320));
    FUpdating = false;
    UpdatePreview();
    return true;
}

TCSVColumnMap TfmCSVConfig::Columns() const {
    TCSVColumnMap map;
    // Amount roles are collected first and combined after the loop. If several columns share a
    // role, the last one wins.
    int amount = -1, debit = -1, credit = -1;
    for (int c = 0; c < cbColumns.size(); ++c) {
        switch (Role(c)) {
        case roDate:
            map.DateField = c;
            break;
        case roPayee:
            map.Description1Field = c;
            break;
        case roMemo:
            map.Description2Field = c;
            break;
        case roAmount:
            amount = c;
            break;
        case roDebit:
            debit = c;
            break;
        case roCredit:
            credit = c;
            break;
        case roDebitCredit:
            map.DebitCreditField = c;
            break;
        case roReference:
            map.ReferenceField = c;
            break;
        case roCategory:
            map.CategoryField = c;
            break;
        case roCheckNumber:
            map.CheckNumField = c;
            break;
        case roAccount:
            map.AccountField = c;
            break;
        default:
            break;
        }
    }
    // Two amount fields are used only when a debit column exists: debit is money out, and credit,
    // or failing that a plain amount column, is money in. Without debit, the amount column is
    // used, or else a lone credit column. For example, roles Date, Payee, Credit give
    // AmountInField 2 with TwoAmountFields false.
    if (debit >= 0) {
        map.TwoAmountFields = true;
        map.AmountOutField = debit;
        map.AmountInField = credit >= 0 ? credit : amount;
    } else {
        map.AmountInField = amount >= 0 ? amount : credit;
    }
    return map;
}

void TfmCSVConfig::SetColumns(const TCSVColumnMap& map) {
    for (int c = 0; c < cbColumns.size(); ++c)
        cbColumns[c]->setCurrentIndex(roIgnore);
    // Columns outside the grid, such as -1 for a field the map leaves unset, are skipped.
    const auto set = [this](int column, TRole role) {
        if (column >= 0 && column < cbColumns.size())
            cbColumns[column]->setCurrentIndex(role);
    };
    // The description first: GuessColumns may take the payee column as the category column too, and
    // a column holds one thing here.
    set(map.CategoryField, roCategory);
    set(map.AccountField, roAccount);
    set(map.CheckNumField, roCheckNumber);
    set(map.ReferenceField, roReference);
    set(map.Description2Field, roMemo);
    set(map.Description1Field, roPayee);
    set(map.DebitCreditField, roDebitCredit);
    // In two-field mode the in column is shown as credit and the out column as debit. The date is
    // set last, so it replaces any other role the map gives its column.
    if (map.TwoAmountFields) {
        set(map.AmountInField, roCredit);
        set(map.AmountOutField, roDebit);
    } else {
        set(map.AmountInField, roAmount);
    }
    set(map.DateField, roDate);
}

TfmCSVConfig::TRole TfmCSVConfig::Role(int column) const {
    // A column outside the grid reads as ignored.
    if (column < 0 || column >= cbColumns.size())
        return roIgnore;
    return static_cast<TRole>(cbColumns[column]->currentData().toInt());
}

// Goes through RoleChosen, so a role set here follows the same uniqueness rules as one the user
// picks.
void TfmCSVConfig::SetRole(int column, TRole role) {
    if (column < 0 || column >= cbColumns.size())
        return;
    cbColumns[column]->setCurrentIndex(role);
    RoleChosen(column);
}

void TfmCSVConfig::RoleChosen(int column) {
    const TRole role = Role(column);
    // Each piece of data comes from one column.
    if (role != roIgnore)
        for (int c = 0; c < cbColumns.size(); ++c)
            if (c != column && Role(c) == role)
                cbColumns[c]->setCurrentIndex(roIgnore);
    // One amount column, or money in and out in two.
    if (role == roAmount)
        for (int c = 0; c < cbColumns.size(); ++c)
            if (Role(c) == roDebit || Role(c) == roCredit)
                cbColumns[c]->setCurrentIndex(roIgnore);
    // Choosing Debit for column 4 while column 3 is Amount resets column 3 to ignored. Debit and
    // Credit may stand together.
    if (role == roDebit || role == roCredit)
        for (int c = 0; c < cbColumns.size(); ++c)
            if (Role(c) == roAmount)
                cbColumns[c]->setCurrentIndex(roIgnore);
    UpdatePreview();
}

TImportOptions TfmCSVConfig::Options() const {
    TImportOptions options;
    // Separator and header come from the reader's last result, not from the widgets, and a file
    // read without a header gives -2. The date format is the combo's data, the original format
    // rather than its upper-case text.
    options.Separator = FTable.Separator;
    options.HeaderRow = FTable.HasHeader ? FTable.HeaderRow : -2;
    options.DateFormat = cbDateOrder->currentData().toString();
    options.Columns = Columns();
    return options;
}

void TfmCSVConfig::UpdatePreview() {
    if (FUpdating)
        return;
    // Columns left at ignore are drawn with red text so that unassigned columns stand out.
    for (int c = 0; c < cbColumns.size(); ++c) {
        QPalette p = cbColumns[c]->palette();
        p.setColor(QPalette::ButtonText, Role(c) == roIgnore ? QColor(Qt::red) : palette().color(QPalette::ButtonText));
        p.setColor(QPalette::Text, Role(c) == roIgnore ? QColor(Qt::red) : palette().color(QPalette::Text));
        cbColumns[c]->setPalette(p);
    }
    const TCSVColumnMap map = Columns();
    grPreview->clear();
    const QStringList titles{iwText(iwt::CsvRoleDate),    iwText(iwt::CsvRolePayee), iwText(iwt::CsvRoleMemo),
                             iwText(iwt::ColIn),          iwText(iwt::ColOut),       iwText(iwt::CsvRoleReference),
                             iwText(iwt::CsvRoleCategory)};
    grPreview->setColumnCount(static_cast<int>(titles.size()));
    grPreview->setHorizontalHeaderLabels(titles);
    grPreview->setRowCount(0);
    // Without a date column, or without any amount column, the preview stays empty and the label
    // names what is missing. These are the same checks that Proceed makes.
    if (map.DateField < 0) {
        laProblem->setText(iwText(iwt::CsvNeedDate));
        return;
    }
    if (map.AmountInField < 0 && !(map.TwoAmountFields && map.AmountOutField >= 0)) {
        laProblem->setText(iwText(iwt::CsvNeedAmount));
        return;
    }
    TImportContext context;
    TReaderCallbacks callbacks;
    // For loadmode 1 the parse goes on only while progress is below kPreviewRows; in any other
    // mode it always goes on.
    callbacks.LoadCallback = [](int loadmode, int progress) { return loadmode != 1 || progress < kPreviewRows; };
    const TImportResult result = TCSVReader::ParseFile(FFileName, context, Options(), callbacks);
    if (!result.Ok) {
        laProblem->setText(result.Error);
        return;
    }
    QStringList problems;
    // Only problems that have a line number are listed, at most the first three, each as "line:
    // message". An empty list clears the label.
    for (const TImportProblem& problem : result.Problems)
        if (problem.Line > 0 && problems.size() < 3)
            problems << QStringLiteral("%1: %2").arg(problem.Line).arg(problem.Message);
    laProblem->setText(problems.join(QLatin1Char('\n')));
    grPreview->setRowCount(static_cast<int>(result.Transactions.size()));
    for (int r = 0; r < static_cast<int>(result.Transactions.size()); ++r) {
        const TParsedTransaction& T = *result.Transactions[static_cast<size_t>(r)];
        const QStringList cells{T.Date().isValid() ? display::ShortDate(T.Date()) : QString(),
                                T.Payee(),
                                T.Memo(),
                                display::FormatAmount(T.AmountIn()),
                                display::FormatAmount(T.AmountOut()),
                                T.Reference(),
                                T.RawCategory()};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Preview columns 3 and 4 are the in and out amounts, aligned right.
            if (c == 3 || c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grPreview->setItem(r, c, item);
        }
    }
    grPreview->resizeColumnsToContents();
}

QString TfmCSVConfig::LayoutKey() const {
    // Only a file with a header gets a key, since its column names are what identify the layout.
    if (!FTable.HasHeader || FTable.ColumnNames.isEmpty())
        return QString();
    // Separator and names are joined with the 0x1F control character, so the header "A,B" differs
    // from the pair "A" and "B", and the same names under another separator give another key. The
    // SHA-1 hex digest makes a fixed-length key.
    const QString signature = QString(FTable.Separator) + u'\x1f' + FTable.ColumnNames.join(u'\x1f');
    const QByteArray hash = QCryptographicHash::hash(signature.toUtf8(), QCryptographicHash::Sha1).toHex();
    return kLayoutSection + u'\\' + QString::fromLatin1(hash);
}

bool TfmCSVConfig::RestoreLayout() {
    const QString key = LayoutKey();
    if (!FSettings || key.isEmpty())
        return false;
    // The value is stored as "version|date format|roles". It is rejected unless it has three
    // parts, the current version and one role per current column.
    const QStringList parts = FSettings->ReadString(key).split(u'|');
    if (parts.size() != 3 || parts[0] != QLatin1String(kLayoutVersion))
        return false;
    const QStringList roles = parts[2].split(u',');
    if (roles.size() != cbColumns.size())
        return false;
    for (int c = 0; c < roles.size(); ++c) {
        bool ok = false;
        const int role = roles[c].toInt(&ok);
        // A role that does not parse, or is out of range, becomes ignore rather than failing the
        // restore.
        cbColumns[c]->setCurrentIndex(ok && role >= roIgnore && role < roCount ? role : roIgnore);
    }
    // An unknown date format leaves the combo's current choice.
    const int order = cbDateOrder->findData(parts[1]);
    if (order >= 0)
        cbDateOrder->setCurrentIndex(order);
    return true;
}

void TfmCSVConfig::SaveLayout() {
    const QString key = LayoutKey();
    if (!FSettings || key.isEmpty())
        return;
    QStringList roles;
    // Every column's role is written, ignored ones included, so a restore sets the whole row of
    // combos.
    for (int c = 0; c < cbColumns.size(); ++c)
        roles << QString::number(Role(c));
    FSettings->WriteString(key, QString::fromLatin1(kLayoutVersion) + u'|' + cbDateOrder->currentData().toString() +
                                    u'|' + roles.join(u','));
}

bool TfmCSVConfig::btProceedClick() {
    // Repeats the preview's checks, so the layout is saved only when the map is usable.
    const TCSVColumnMap map = Columns();
    if (map.DateField < 0) {
        laProblem->setText(iwText(iwt::CsvNeedDate));
        return false;
    }
    if (map.AmountInField < 0 && !(map.TwoAmountFields && map.AmountOutField >= 0)) {
        laProblem->setText(iwText(iwt::CsvNeedAmount));
        return false;
    }
    SaveLayout();
    accept();
    return true;
}
