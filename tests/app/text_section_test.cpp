/*
 * Tests TTextSection in three settings: on its own, through TLingvarTranslator reading a language
 * file, and through FormatLanguageFile writing sections out.
 */
#include "app/text_section.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

// A text section puts the language's texts into the variables bound to its numbers, keeps their
// English design texts for the language file and knows what the last pass changed.

TEST(TextSection, TranslatesBoundNumbersOnlyAndKeepsTheDesignText) {
    QString caption = QStringLiteral("About"), ok = QStringLiteral("OK"), unbound = QStringLiteral("stay");
    TTextSection section(QStringLiteral("TfmAbout"));
    section.Bind(10001, caption);
    section.Bind(10006, ok);
    section.Translate(10001, QStringLiteral("Über"));
    // No variable is bound to 10009, so its text goes nowhere and it adds no design text.
    section.Translate(10009, QStringLiteral("nobody's"));
    section.PostTranslate();
    EXPECT_EQ(caption, QStringLiteral("Über"));
    EXPECT_EQ(ok, QStringLiteral("OK"));
    EXPECT_EQ(unbound, QStringLiteral("stay"));
    const TTextSection::TDesignTexts expected = {{10001, QStringLiteral("About")}, {10006, QStringLiteral("OK")}};
    // Design texts are the values the variables held when they were bound, so 10001 keeps About
    // even after being shown as Über.
    EXPECT_EQ(section.DesignTexts(), expected);
}

TEST(TextSection, LastChangesMapTheTextShownBeforeToTheTextNow) {
    QString a = QStringLiteral("File"), b = QStringLiteral("Edit");
    TTextSection section(QStringLiteral("S"));
    section.Bind(1, a);
    section.Bind(2, b);
    // One pass hands the design text first, then the language's: only the text before the pass and
    // the text after it count.
    section.Translate(1, QStringLiteral("File"));
    section.Translate(2, QStringLiteral("Edit"));
    section.Translate(1, QStringLiteral("Datei"));
    section.PostTranslate();
    // Key 1 went from File to File to Datei within one pass, so only File to Datei is recorded.
    // Key 2 ended where it began and is absent.
    EXPECT_EQ(section.LastChanges().value(QStringLiteral("File")), QStringLiteral("Datei"));
    EXPECT_FALSE(section.LastChanges().contains(QStringLiteral("Edit")));
    section.Translate(1, QStringLiteral("File"));
    section.PostTranslate();
    EXPECT_EQ(section.LastChanges().value(QStringLiteral("Datei")), QStringLiteral("File"));
    // The second pass maps Datei back to File, and the first pass's entry is no longer listed.
    EXPECT_EQ(section.LastChanges().size(), 1);
}

TEST(TextSection, TheTranslatorReachesTheVariables) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath(QStringLiteral("de.lng")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[S]\n1=Datei\n");
    f.close();
    // The built-in folder named none holds no file, so de.lng in the folder added at the front is
    // the only language file.
    TLingvarTranslator translator(dir.filePath(QStringLiteral("none")), QLocale::c());
    translator.AddPathAtFront(dir.path());
    QString a = QStringLiteral("File"), b = QStringLiteral("Edit");
    TTextSection section(QStringLiteral("S"));
    section.Bind(1, a);
    section.Bind(2, b);
    translator.Translate(section);
    translator.SetLanguage(QStringLiteral("de"));
    EXPECT_EQ(a, QStringLiteral("Datei"));
    // Number 2 is missing from de.lng, so b keeps its text.
    EXPECT_EQ(b, QStringLiteral("Edit"));
    // Unregisters the section before it and the strings bound to it are destroyed at the end of
    // the test.
    translator.RemoveForm(section);
}

TEST(TextSection, SectionsSharingANameAreWrittenAsOne) {
    QString a = QStringLiteral("File"), b = QStringLiteral("Recurring"), c = QStringLiteral("Date");
    TTextSection main(QStringLiteral("TfmMain")), tab(QStringLiteral("tfmmain")), dm(QStringLiteral("TDM"));
    main.Bind(29011, a);
    tab.Bind(29201, b);
    dm.Bind(30003, c);
    // TfmMain and tfmmain match without case, so the tab entry joins the first section under its
    // first spelling, ahead of TDM. A blank line separates sections.
    EXPECT_EQ(FormatLanguageFile({&main, &dm, &tab}),
              QByteArray("[TfmMain]\n29011=File\n29201=Recurring\n\n[TDM]\n30003=Date\n"));
}
