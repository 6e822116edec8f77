/*
 * Builds translatable text sections over the windows' text tables and gathers them.
 * ProcessTextSections lists the sections held in process-wide variables. AllTextSections adds the
 * design data-module section and the command line's section to give the full English text.
 * RegisterProcessTextSections hands the process-wide sections to the translator once.
 */
#include "ui/text_sections.h"

#include "cli/cli_texts.h"
#include "domain/budget_texts.h"
#include "report/budget_reports.h"
#include "report/chart_data.h"
#include "ui/import/import_texts.h"

TTextSection MakeTextSection(const QString& name, TWindowTexts& table, int base, int firstId, int lastId) {
    TTextSection section(name);
    // Each entry in range is bound by reference under base + id; base 64000 with ids 1 to 6 gives
    // numbers 64001 to 64006, and a sum above 65535 wraps in the quint16 cast.
    table.ForEach([&](int id, QString& text) {
        if (id >= firstId && id <= lastId)
            section.Bind(static_cast<quint16>(base + id), text);
    });
    return section;
}

std::vector<TTextSection*> ProcessTextSections() {
    return {
        &AboutTextSection(),         &InitialSetupTextSection(),      &ApproveTransactionsTextSection(),
        &BackupSetupTextSection(),   &BudgetFileManagerTextSection(), &BulkDeleteTextSection(),
        &CategoryTextSection(),      &DbPasswordTextSection(),        &ReplaceCategoryTextSection(),
        &SetDbPasswordTextSection(), &TransactionViewTextSection(),   &WelcomeTextSection(),
        &ScheduleTextSection(),      &TransactionTextSection(),       &MainWindowTextSection(),
        &RecurringTabTextSection(),  &CategoriesTabTextSection(),     &ReportMenuTextSection(),
        &OverviewTabTextSection(),   &ReportPreviewTextSection(),     &CalculatorTextSection(),
        &SelfTranslateTextSection(), &SelfUpdateTextSection(),        &UpdateCheckTextSection(),
        &ReportTextSection(),        &charts::ChartTextSection(),     &ImportTextSection(),
        &ImportLoadingTextSection(), &CsvConfigTextSection(),
    };
}

std::vector<const TTextSection*> AllTextSections() {
    // Built on the first call and kept for the process, so the pointer pushed below stays valid.
    static TBudgetTexts design;
    static TTextSection dm = [] {
        TTextSection section(QStringLiteral("TDM"));
        BindBudgetTexts(section, design);
        return section;
    }();
    std::vector<const TTextSection*> all;
    for (TTextSection* s : ProcessTextSections())
        all.push_back(s);
    all.push_back(&dm);
    // quillfen-cli's messages: registered by the command line itself, never by the windows.
    all.push_back(&CliTextSection());
    return all;
}

void RegisterProcessTextSections() {
    // A function-local static runs the lambda only on the first call; later calls do nothing.
    static const bool registered = [] {
        for (TTextSection* s : ProcessTextSections())
            Translator().Translate(*s);
        return true;
    }();
    (void)registered;
}
