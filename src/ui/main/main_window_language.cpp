// The main window's language commands: the Settings > Language menu and switching the language.

#include "ui/main/main_window.h"

#include "app/translator.h"
#include "app/version.h"
#include "domain/data_module.h"
#include "ui/application_language.h"
#include "ui/dialogs/self_translate_dialog.h"
#include "ui/main/quick_entry_panel.h"
#include "ui/main/refresh_flags.h"
#include "ui/widgets/category_combo.h"
#include "update/update_settings.h"

#include <QActionGroup>
#include <QMenu>

namespace {
const char* const kLanguageItem = "quillfenLanguageItem";
} // namespace

void TfmMain::FillLanguageMenu(QMenu* menu) {
    for (QAction* action : menu->actions())
        if (action->property(kLanguageItem).toBool())
            delete action;
    QAction* separator = menu->addSeparator();
    separator->setProperty(kLanguageItem, true);
    for (const TLanguageMenuEntry& entry : Translator().LanguageMenu()) {
        QAction* item = menu->addAction(entry.Caption);
        item->setProperty(kLanguageItem, true);
        item->setData(entry.Code);
        item->setCheckable(true);
        item->setChecked(entry.Current);
        connect(item, &QAction::triggered, this, [this, code = entry.Code] { SwitchLanguage(code); });
    }
}

void TfmMain::SwitchLanguage(const QString& code) {
    TLingvarTranslator& translator = Translator();
    if (code.isEmpty() || code.compare(translator.Language(), Qt::CaseInsensitive) == 0)
        return;
    translator.SetLanguage(code); // every open window and the data module, in the order registered
    ApplyApplicationLanguage();
    FDm.SaveLanguage(translator.Language());
}

void TfmMain::AfterTranslation() {
    // The special categories and the schedule kinds take their names from the data module's texts.
    if (FDm.CheckConnection()) {
        FDm.LoadCategories();
        FDm.LoadScheduleTypes();
        RefreshAllCombos(nullptr, 0);
    }
    UpdateCaption();
    ShowDaySummary();
    MarkDirty(refresh::All, true, true);
}

void TfmMain::mnAddEditTranslationClick() {
    TLingvarTranslator& translator = Translator();
    const QString code = TfmSelfTranslate::ShowSelfTranslate(this, translator.Language(), QStringLiteral("quillfen"),
                                                             QuillfenVersion(), update::ProductSite(Storage()));
    if (code.compare(translator.Language(), Qt::CaseInsensitive) == 0)
        translator.SetLanguage(code); // the file of the language shown was edited: read it again
    else
        SwitchLanguage(code);
}
