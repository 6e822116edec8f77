#pragma once

#include "app/text_section.h"
#include "ui/window_texts.h"

#include <climits>
#include <vector>

// Every text section of the program's windows: one per window text table, named by the window's class
// (several tables of the main window share the section TfmMain under distinct numbers). Each window's
// file defines its section; this header lists them for the translator and for the English text.

// The section named name over the texts of table, numbered base + id (only ids in [firstId, lastId]).
TTextSection MakeTextSection(const QString& name, TWindowTexts& table, int base, int firstId = 0, int lastId = INT_MAX);

TTextSection& AboutTextSection();
TTextSection& ApproveTransactionsTextSection();
TTextSection& BackupSetupTextSection();
TTextSection& BudgetFileManagerTextSection();
TTextSection& BulkDeleteTextSection();
TTextSection& CategoryTextSection();
TTextSection& DbPasswordTextSection();
TTextSection& InitialSetupTextSection();
TTextSection& ReplaceCategoryTextSection();
TTextSection& ScheduleTextSection();
TTextSection& SetDbPasswordTextSection();
TTextSection& TransactionTextSection();
TTextSection& TransactionViewTextSection();
TTextSection& WelcomeTextSection();
TTextSection& MainWindowTextSection();
TTextSection& RecurringTabTextSection();
TTextSection& CategoriesTabTextSection();
TTextSection& ReportMenuTextSection();
TTextSection& OverviewTabTextSection();
TTextSection& ReportPreviewTextSection();
TTextSection& CalculatorTextSection();
TTextSection& SelfTranslateTextSection();
TTextSection& UpdateCheckTextSection();
TTextSection& SelfUpdateTextSection();

// Every section whose texts live in process-wide variables (the windows', the reports' and the
// charts'), in the order of the English language file. The data module's section belongs to each
// data module (Tdm::TextSection); DesignBudgetTextSection gives one over the design texts.
std::vector<TTextSection*> ProcessTextSections();
// ProcessTextSections plus the data module's design section and quillfen-cli's messages (section
// TCli): the whole English text.
std::vector<const TTextSection*> AllTextSections();
// Registers every process-wide section with the program's translator (once, for the process's life),
// so that the tables hold the current language before any window reads them.
void RegisterProcessTextSections();
