#include "app/translator.h"
#include "main_window_fixture.h"
#include "ui/application_language.h"
#include "ui/dialogs/self_translate_dialog.h"
#include "ui/main/activity_calendar.h"
#include "ui/main/main_window_texts.h"
#include "ui/text_sections.h"

#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>

// Switching the language while windows are open: every open window shows the new texts at once.
// The language is a file the test writes into the user's data folder (the settings file's folder),
// which wins over any built-in text of the same code.

namespace {

const QByteArray kTestLanguage = "[TfmMain]\n"
                                 "29011=&Datei\n"
                                 "29002=Buchungen\n"
                                 "29101=Ausgabe\n"
                                 "29102=Einnahme\n"
                                 "[TfmTransaction]\n"
                                 "28001=Buchung\n"
                                 "28006=&Speichern\n"
                                 "28008=&Ausgabe\n"
                                 "[TDM]\n"
                                 "30001=Neu hinzufügen...\n";

} // namespace

class LanguageSwitchTest : public MainWindowTest {
protected:
    void SetUp() override {
        RegisterProcessTextSections();
        FInitial = Translator().Language();
        FLocale = QLocale();
        QFile f(QDir(testenv::Home()).filePath(QStringLiteral("de.lng")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(kTestLanguage);
        f.close();
        MainWindowTest::SetUp();
        dm->ApplySavedLanguage(); // the settings folder (the test's home) at the front of the path list
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        Translator().SetLanguage(FInitial);
        ApplyApplicationLanguage(); // Qt's texts and the layout direction back as they were
        QLocale::setDefault(FLocale);
        QFile::remove(QDir(testenv::Home()).filePath(QStringLiteral("de.lng")));
    }

    QString MenuTitle() { return window->FileMenu()->title(); }
    QString SavedLanguage() { return dm->Storage()->ReadString(QStringLiteral("language"), QStringLiteral("<none>")); }

    QString FInitial;
    QLocale FLocale;
};

TEST_F(LanguageSwitchTest, MainWindowAndOpenDialogAreTranslatedAtOnce) {
    ASSERT_EQ(MenuTitle(), QStringLiteral("&File"));
    QString dialogTitle, saveText, expenseText, dialogTitleBack;
    WhenModal(QStringLiteral("TfmTransaction"), [&](QWidget* dialog) {
        window->SwitchLanguage(QStringLiteral("de"));
        dialogTitle = dialog->windowTitle();
        saveText = Child<QPushButton>(dialog, QStringLiteral("btSave"))->text();
        expenseText = Child<QRadioButton>(dialog, QStringLiteral("rbOutFlow"))->text();
        EXPECT_EQ(MenuTitle(), QStringLiteral("&Datei")); // the main window behind the dialog too
        window->SwitchLanguage(QStringLiteral("en"));
        dialogTitleBack = dialog->windowTitle();
        window->SwitchLanguage(QStringLiteral("de"));
        QTest::mouseClick(Child<QPushButton>(dialog, QStringLiteral("btCancel")), Qt::LeftButton);
    });
    window->NewTransaction();
    EXPECT_EQ(dialogTitle, QStringLiteral("Buchung"));
    EXPECT_EQ(saveText, QStringLiteral("&Speichern"));
    EXPECT_EQ(expenseText, QStringLiteral("&Ausgabe"));
    EXPECT_EQ(dialogTitleBack, QStringLiteral("Transaction"));
    EXPECT_EQ(MenuTitle(), QStringLiteral("&Datei"));
    EXPECT_EQ(quick()->rbOutFlow->text(), QStringLiteral("Ausgabe"));
    EXPECT_EQ(SavedLanguage(), QStringLiteral("de"));
    // Numbers and dates formatted with the default locale follow the language.
    EXPECT_EQ(QLocale().language(), QLocale::German);
    // The open window's calendar names its months and days in the language too.
    auto* calendar = window->findChild<TActivityCalendar*>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->locale().language(), QLocale::German);
}

TEST_F(LanguageSwitchTest, NumbersTheLanguageLacksShowEnglish) {
    window->SwitchLanguage(QStringLiteral("de"));
    // 29012 ("Open Manager...") is not in the test language: English, whatever was shown before.
    EXPECT_EQ(MainWindowTexts()[mwt::OpenManager], QStringLiteral("Open Manager..."));
    EXPECT_EQ(MainWindowTexts()[mwt::MenuFile], QStringLiteral("&Datei"));
    // The special category's name is reloaded with the data module's texts.
    EXPECT_GE(quick()->cbCategory->findText(QStringLiteral("Neu hinzufügen...")), 0);
}

TEST_F(LanguageSwitchTest, ChoosingTheCurrentLanguageWritesNothing) {
    window->SwitchLanguage(Translator().Language());
    window->SwitchLanguage(QString());
    EXPECT_EQ(SavedLanguage(), QStringLiteral("<none>"));
}

TEST_F(LanguageSwitchTest, LanguageMenuChecksTheCurrentLanguage) {
    window->SwitchLanguage(QStringLiteral("de"));
    QMenu* menu = window->findChild<QMenu*>(QStringLiteral("mnLanguage"));
    ASSERT_NE(menu, nullptr);
    for (int pass = 0; pass < 2; ++pass) { // rebuilt each time it opens, never doubled
        emit menu->aboutToShow();
        QStringList checked;
        int german = 0;
        for (QAction* a : menu->actions()) {
            if (a->isChecked())
                checked << a->data().toString();
            german += a->data().toString() == QStringLiteral("de");
        }
        EXPECT_EQ(checked, QStringList{QStringLiteral("de")});
        EXPECT_EQ(german, 1);
    }
}

TEST_F(LanguageSwitchTest, HebrewIsLaidOutRightToLeft) {
    QFile f(QDir(testenv::Home()).filePath(QStringLiteral("he.lng")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[TfmMain]\n29011=\xD7\xA7\xD7\x95\xD7\x91\xD7\xA5\n");
    f.close();
    window->SwitchLanguage(QStringLiteral("he"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft);
    window->SwitchLanguage(QStringLiteral("de"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    f.remove();
}

TEST_F(LanguageSwitchTest, TheTranslationEditorSavesANewLanguageThatTheMenuThenSwitchesTo) {
    TfmSelfTranslate editor(window.get());
    editor.rbCreateNewTranslation->setChecked(true);
    const int frisian = editor.cbLanguageLocale->findData(QStringLiteral("fy"));
    ASSERT_GE(frisian, 0);
    editor.cbLanguageLocale->setCurrentIndex(frisian);
    const int german = editor.cbExistingLanguageLocale->findData(QStringLiteral("de-de"));
    ASSERT_GE(german, 0) << "the built-in German text is offered as a base";
    editor.cbExistingLanguageLocale->setCurrentIndex(german);
    editor.Load();

    // The base's text on both sides until the translator changes the right one.
    QTableWidgetItem* file = nullptr;
    QTableWidgetItem* help = nullptr;
    for (int row = 0; row < editor.listTranslation->rowCount(); ++row) {
        QTableWidgetItem* right = editor.listTranslation->item(row, 1);
        if (right->data(Qt::UserRole).toString() == QStringLiteral("29011"))
            file = right;
        if (right->data(Qt::UserRole).toString() == QStringLiteral("29061"))
            help = right;
    }
    ASSERT_TRUE(file && help);
    EXPECT_EQ(file->text(), QStringLiteral("&Datei"));
    file->setText(QStringLiteral("&Triem"));
    // A line break or a bracket typed into a text would break the file: they are replaced.
    help->setText(QStringLiteral("&Help\n[online]"));

    WhenModal(QStringLiteral("QuillfenMessageBox"), [](QWidget* box) { // "send it to us?" - no
        QTest::mouseClick(static_cast<QMessageBox*>(box)->button(QMessageBox::No), Qt::LeftButton);
    });
    ASSERT_TRUE(editor.Save());
    EXPECT_EQ(editor.TargetLanguage(), QStringLiteral("fy"));

    const QString saved = QDir(testenv::Home()).filePath(QStringLiteral("fy.lng"));
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const TLanguageText text = TLanguageText::Parse(f.readAll());
    f.close();
    // Every section and number of the base, with the two edits.
    const TLanguageText base =
        TLanguageText::Parse(Translator().GetLanguageFile(QStringLiteral("de-de")).join(u'\n').toUtf8());
    EXPECT_EQ(text.SectionNames(), base.SectionNames());
    for (const QString& name : base.SectionNames())
        EXPECT_EQ(text.Section(name)->size(), base.Section(name)->size()) << name.toStdString();
    QString savedHelp;
    for (const auto& [number, value] : *text.Section(QStringLiteral("TfmMain")))
        if (number == 29061)
            savedHelp = value;
    EXPECT_EQ(savedHelp, QStringLiteral("&Help (online)"));

    window->SwitchLanguage(QStringLiteral("fy"));
    EXPECT_EQ(MenuTitle(), QStringLiteral("&Triem"));
    EXPECT_EQ(quick()->rbOutFlow->text(), QStringLiteral("Ausgabe")); // the rest is the German base
    QFile::remove(saved);
}
