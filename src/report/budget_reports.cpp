/*
 * Builds the printable report models: a transactions report copied row by row from a table, and
 * category reports read from the data module's data sets, with their columns, nested bands and
 * band totals. Report names and titles come from a fixed kind table and from one process-wide set
 * of texts. ReportTextSection binds that set to the language text, so a translation overwrites the
 * same object every builder reads by default. CategoryReport opens and sorts three of its data
 * sets itself, so it needs a data module whose data sets can be opened.
 */
#include "report/budget_reports.h"

#include "app/text_section.h"

#include "domain/data_module.h"
#include "domain/report_data_sets.h"

// A function-local static, so every caller and the text section share one instance, created on
// first use.
TReportTexts& ReportTexts() {
    static TReportTexts texts;
    return texts;
}

namespace report {

namespace {

// The only mapping between kinds and their command-line names. KindOfName and NameOfKind both
// search it linearly, so a kind left out here has no name, and an unlisted name yields no kind.
const struct {
    TReportKind kind;
    const char* name;
} kKinds[] = {
    {TReportKind::Transactions, "transactions"},
    {TReportKind::Categories, "categories"},
    {TReportKind::Categories12Months, "categories-12-months"},
    {TReportKind::CategoriesByColor, "categories-by-color"},
    {TReportKind::Summary, "summary"},
};

QString Caption(const QString& text) {
    return text + u':';
}

TReportColumn Column(const QString& caption, double widthMm, TCellKind kind, bool summed = false) {
    TReportColumn c;
    c.Caption = caption;
    c.WidthMm = widthMm;
    c.Kind = kind;
    c.Summed = summed;
    return c;
}

// Empty text, text StringToColor cannot read, and system colours all give white; any other colour
// gives its RGB value.
QColor SwatchOf(const QString& text) {
    TColor c = clWindow;
    if (text.trimmed().isEmpty() || !StringToColor(text, c) || IsSystemColor(c))
        return QColor(Qt::white); // the window colour
    return QColor::fromRgb(ColorToRgb(c));
}

} // namespace

// The comparison is exact and case-sensitive, so "Summary" finds nothing and gives nullopt.
std::optional<TReportKind> KindOfName(const QString& name) {
    for (const auto& k : kKinds)
        if (name == QLatin1String(k.name))
            return k.kind;
    return std::nullopt;
}

// Returns an empty string for a kind not listed in kKinds.
QString NameOfKind(TReportKind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind)
            return QLatin1String(k.name);
    return QString();
}

// The two category summaries share one caption and differ only by the period in brackets, e.g.
// "Monthly Summary - Categories (Year to date)".
QString TitleOf(TReportKind kind, const TReportTexts& t) {
    switch (kind) {
    case TReportKind::Transactions:
        return t.Transactions;
    case TReportKind::Categories:
        return QStringLiteral("%1 (%2)").arg(t.MonthlySummaryCategories, t.YearToDate);
    case TReportKind::Categories12Months:
        return QStringLiteral("%1 (%2)").arg(t.MonthlySummaryCategories, t.Last12Months);
    case TReportKind::CategoriesByColor:
        return t.CategoriesByColor;
    case TReportKind::Summary:
        return t.MonthlySummary;
    }
    // Reached only for a value outside the enum's listed kinds.
    return QString();
}

// An invalid date gives an empty string. The year is zero-padded to four digits, so year 987 shows
// as "0987".
QString MonthPeriod(const QDate& month, const QLocale& locale) {
    if (!month.isValid())
        return QString();
    return locale.monthName(month.month(), QLocale::LongFormat) + QStringLiteral(", ") +
           QString::number(month.year()).rightJustified(4, u'0');
}

// A non-empty caption wins outright. For example, an empty caption, the month view of March 2024
// and the search "rent" give "March, 2024, search for "rent"" with the English texts and an
// English locale.
QString TransactionsPeriod(const QString& caption, bool singleDay, const QDate& date, const QString& search,
                           const QLocale& locale, const TReportTexts& texts) {
    if (!caption.isEmpty())
        return caption;
    QString period = singleDay ? FourDigitYearDate(date, locale) : MonthPeriod(date, locale);
    if (!search.isEmpty())
        period += QStringLiteral(", %1 \"%2\"").arg(texts.SearchFor, search);
    return period;
}

// The layout is fixed: five columns totalling 194 mm, In and Out summed, Notes wrapping, and
// captions repeated on every page.
TReport TransactionsReport(const TMemoryTable& rows, const QString& title, const QString& period,
                           const TReportTexts& t) {
    TReport r;
    r.Title = title;
    r.Period = period;
    r.RightMarginMm = 10;
    r.Columns = {Column(t.Date, 26, TCellKind::Date), Column(t.Category, 43, TCellKind::Text),
                 Column(t.Notes, 71, TCellKind::Text), Column(t.In, 28, TCellKind::Amount, true),
                 Column(t.Out, 26, TCellKind::Amount, true)};
    r.Columns[2].Wrap = true;
    r.CaptionsOnEveryPage = true;
    r.SummaryCaption = Caption(t.Total);
    r.PageText = t.Page;
    r.OfText = t.Of;
    // Field positions are looked up once by name. Each row's cells are then taken by position in
    // the same order as the columns, so the two lists must stay aligned.
    const int date = rows.FieldIndex(QStringLiteral("tdate"));
    const int name = rows.FieldIndex(QStringLiteral("name"));
    const int notes = rows.FieldIndex(QStringLiteral("notes"));
    const int in = rows.FieldIndex(QStringLiteral("inflow"));
    const int out = rows.FieldIndex(QStringLiteral("outflow"));
    r.Rows.reserve(static_cast<size_t>(rows.RecordCount()));
    for (int row = 0; row < rows.RecordCount(); ++row) {
        TReportRow line;
        line.Cells = {rows.Value(row, date), rows.Value(row, name), rows.Value(row, notes), rows.Value(row, in),
                      rows.Value(row, out)};
        r.Rows.push_back(std::move(line));
    }
    return r;
}

TReport CategoryReport(Tdm& dm, TReportKind kind, const QString& period, const TReportTexts& t) {
    TQueryTable* data = nullptr;
    switch (kind) {
    case TReportKind::Categories:
        data = dm.quMonthlyReport();
        break;
    case TReportKind::Categories12Months:
        data = dm.quLast12MonthsReport();
        break;
    case TReportKind::CategoriesByColor:
        data = dm.quCategoriesColor();
        break;
    case TReportKind::Summary:
    case TReportKind::Transactions:
        data = dm.quCategories();
        break;
    }
    // Only the two type/group reports band by the category type code, and this flag also decides
    // below how an income row is recognised.
    const bool reportCodes = kind == TReportKind::Categories || kind == TReportKind::Categories12Months;
    // Summary reads quCategories as it stands. The other three are opened here and sorted so that
    // rows sharing a band key stand together, which the banding relies on.
    if (kind != TReportKind::Summary && kind != TReportKind::Transactions) {
        dm.OpenReportDataSet(*data);
        data->SortByFields(kind == TReportKind::CategoriesByColor ? QStringLiteral("backcolor,name")
                                                                  : QStringLiteral("ctypeid,groupname,name"));
    }

    TReport r;
    r.Title = TitleOf(kind, t);
    r.Period = period;
    r.RightMarginMm = 8;
    r.DataPx = 12;
    r.PageText = t.Page;
    r.OfText = t.Of;
    // With the Group column the amount columns narrow: 44 + 30 + 14 + 5 × 21.8 = 197 mm, against
    // 59 + 14 + 5 × 22.8 = 187 mm without it.
    const bool withGroupColumn = kind == TReportKind::Summary;
    // Amounts get room for eight digits at the data lines' size; a longer one is drawn smaller.
    const double amount = withGroupColumn ? 21.8 : 22.8;
    r.Columns << Column(t.Category, withGroupColumn ? 44 : 59, TCellKind::Text);
    if (withGroupColumn)
        r.Columns << Column(t.Group, 30, TCellKind::Text);
    r.Columns << Column(t.Count, 14, TCellKind::Count, true)
              << Column(t.In, amount, TCellKind::Amount, true) << Column(t.Out, amount, TCellKind::Amount, true)
              << Column(t.YTDIn, amount, TCellKind::Amount, true) << Column(t.YTDOut, amount, TCellKind::Amount, true)
              << Column(t.YTDNet, amount, TCellKind::Amount, true);
    // The last three columns are always YTD In, YTD Out and YTD Net, so YTD In sits at size − 3 in
    // either layout.
    const int inYtd = static_cast<int>(r.Columns.size()) - 3;
    const int outYtd = inYtd + 1;
    // The net of a band in the sense its rows share (summary::NetUnits), so that a total reads as
    // the rows above it do and a total over income and spending is the change of the balance.
    r.Columns.last().Total = [inYtd, outYtd](const std::vector<const TReportRow*>& rows) -> QVariant {
        qint64 in = 0, out = 0;
        std::optional<summary::TNetSense> sense;
        for (const TReportRow* row : rows) {
            in = money::AddUnits(in, row->Cells.value(inYtd).toLongLong());
            out = money::AddUnits(out, row->Cells.value(outYtd).toLongLong());
            const auto rowSense = static_cast<summary::TNetSense>(row->Tag);
            sense = sense ? summary::CombinedSense(*sense, rowSense) : rowSense;
        }
        return summary::NetUnits(sense.value_or(summary::TNetSense::Balance), in, out);
    };

    // The type/group reports get two nested bands (type, then group) with column captions per
    // group. The colour report gets one band per colour with a swatch. Summary is a flat list with
    // captions on every page.
    switch (kind) {
    case TReportKind::Categories:
    case TReportKind::Categories12Months: {
        TReportGroup type;
        type.TitlePx = 16;
        type.FooterCaption = Caption(t.TotalByType);
        TReportGroup group;
        group.TitlePx = 13;
        group.ColumnCaptions = true;
        group.FooterCaption = Caption(t.TotalByGroup);
        r.Groups = {type, group};
        r.CaptionsOnEveryPage = false;
        r.IndentMm = 10;
        r.SummaryCaption = Caption(t.GrandTotal);
        break;
    }
    case TReportKind::CategoriesByColor: {
        TReportGroup color;
        color.Swatch = true;
        color.ColumnCaptions = true;
        color.FooterCaption = Caption(t.TotalByGroup);
        r.Groups = {color};
        r.CaptionsOnEveryPage = false;
        r.IndentMm = 10;
        r.SummaryCaption = Caption(t.GrandTotal);
        break;
    }
    case TReportKind::Summary:
    case TReportKind::Transactions:
        r.CaptionsOnEveryPage = true;
        r.SummaryCaption = Caption(t.Total);
        break;
    }

    const auto value = [data](int row, const char* field) { return data->Value(row, QString::fromLatin1(field)); };
    // Not every data set carries groupname; without it the group cell and the group key are empty.
    const bool hasGroup = data->FieldIndex(QStringLiteral("groupname")) >= 0;
    r.Rows.reserve(static_cast<size_t>(data->RecordCount()));
    for (int row = 0; row < data->RecordCount(); ++row) {
        TReportRow line;
        const QVariant ctypeid = value(row, "ctypeid");
        // A null ctypeid counts as code 0.
        const int code = ctypeid.isNull() ? 0 : static_cast<int>(ctypeid.toLongLong());
        // Transactions whose category no longer exists have no name of their own.
        QString name = value(row, "name").toString();
        // Only an empty name whose catid has no category becomes Unknown; an empty name of an
        // existing category stays empty.
        if (name.isEmpty() && dm.GetCategoryById(0, static_cast<int>(value(row, "catid").toLongLong())) == nullptr)
            name = t.Unknown;
        line.Cells << name;
        const QString groupName = hasGroup ? value(row, "groupname").toString() : QString();
        if (withGroupColumn)
            line.Cells << groupName;
        line.Cells << value(row, "tcount") << value(row, "inflow") << value(row, "outflow") << value(row, "inflowYTD")
                   << value(row, "outflowYTD") << value(row, "YTDNet");
        // The report data sets' code is compared with 10, the summary's with ctIncomeCategory. The
        // result goes into Tag as the net sense that the YTD Net total combines.
        const bool income = reportCodes ? code == 10 : code == ctIncomeCategory;
        line.Tag = static_cast<int>(summary::NetSenseOfCategoryType(income ? ctIncomeCategory : ctExpenseCategory));
        if (reportCodes) {
            // The keys follow the sort order: type code first, then group name. An empty type name
            // prints as Unknown.
            line.GroupKeys = {QString::number(code), groupName};
            const QString typeName = dm.GetCTypeIdNameInReport(code);
            line.GroupTitles = {QStringLiteral("%1: %2").arg(t.Type, typeName.isEmpty() ? t.Unknown : typeName),
                                QStringLiteral("%1: %2").arg(t.Group, groupName)};
        } else if (kind == TReportKind::CategoriesByColor) {
            // The colour text serves both as the band key and, through SwatchOf, as the swatch;
            // the band has no title of its own.
            const QString color = value(row, "backcolor").toString();
            line.GroupKeys = {color};
            line.GroupTitles = {QString()};
            line.Swatch = SwatchOf(color);
        }
        r.Rows.push_back(std::move(line));
    }
    return r;
}

} // namespace report

// Built once on the first call. It binds each id to a field of ReportTexts(), so loading a
// translation into the section rewrites the texts every report builder uses by default.
TTextSection& ReportTextSection() {
    static TTextSection section = [] {
        TTextSection section(QStringLiteral("TReports"));
        TReportTexts& t = ReportTexts();
        section.Bind(33001, t.Transactions);
        section.Bind(33002, t.Date);
        section.Bind(33003, t.Category);
        section.Bind(33004, t.Group);
        section.Bind(33005, t.Notes);
        section.Bind(33006, t.In);
        section.Bind(33007, t.Out);
        section.Bind(33008, t.Count);
        section.Bind(33009, t.YTDIn);
        section.Bind(33010, t.YTDOut);
        section.Bind(33011, t.YTDNet);
        section.Bind(33012, t.Type);
        section.Bind(33013, t.Total);
        section.Bind(33014, t.TotalByGroup);
        section.Bind(33015, t.TotalByType);
        section.Bind(33016, t.GrandTotal);
        section.Bind(33017, t.Page);
        section.Bind(33018, t.Of);
        section.Bind(33019, t.MonthlySummary);
        section.Bind(33020, t.MonthlySummaryCategories);
        section.Bind(33021, t.YearToDate);
        section.Bind(33022, t.Last12Months);
        section.Bind(33023, t.CategoriesByColor);
        section.Bind(33024, t.SearchFor);
        section.Bind(33025, t.Unknown);
        return section;
    }();
    return section;
}
