/*
 * Tests the language file parser TLanguageText and the translator TLingvarTranslator. The .lng
 * files are written into two temporary folders: a built-in one, and a user one added in front of
 * it. TRecorder stands in for a window and records each numbered text and each PostTranslate call
 * it receives, so the tests can read what it was last given.
 */
#include "app/translator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace {

// A window of the tests: keeps what it was handed, by number.
class TRecorder : public ITranslatable {
public:
    explicit TRecorder(QString section) : FSection(std::move(section)) {}
    void Translate(quint16 key, const QString& value) override { Texts[key] = value; }
    QString GetTranslateSectionName() const override { return FSection; }
    void PostTranslate() override { ++Passes; }

    // Holds the latest text for each number. Reading a number that was never handed with [] adds
    // an empty entry.
    std::map<quint16, QString> Texts;
    // Counts PostTranslate calls, so a test can see that a removed object received no further
    // pass.
    int Passes = 0;

private:
    QString FSection;
};

void Write(const QString& path, const QByteArray& data) {
    QFile f(path);
    // ASSERT_TRUE may be used here because the helper returns void. A failed open ends the helper,
    // not the test.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

std::vector<std::pair<quint16, QString>> Entries(const QByteArray& text, const QString& section) {
    const TLanguageText parsed = TLanguageText::Parse(text);
    const auto* entries = parsed.Section(section);
    // Section gives a null pointer when the file has neither the section nor any text outside a
    // section, and that becomes an empty list.
    return entries ? *entries : std::vector<std::pair<quint16, QString>>{};
}

using TEntries = std::vector<std::pair<quint16, QString>>;

} // namespace

TEST(LanguageText, ParsesTheFormatAndNeverFails) {
    struct Case {
        const char* what;
        QByteArray text;
        QString section;
        TEntries expected;
    };
    // 70000 does not fit the 16 bits of quint16. Each invalid byte in entry 2 becomes one
    // replacement character.
    const std::vector<Case> cases = {
        {"blanks around number and text go", "[TfmAbout]\n10001=  About  \n", "TfmAbout", {{10001, "About"}}},
        {"a number part that is no number is dropped", "[TfmAbout]\nabc=Text\n10002=Ok\n", "TfmAbout", {{10002, "Ok"}}},
        {"a line without = gives nothing", "[TfmAbout]\njust words\n10003=Yes\n", "TfmAbout", {{10003, "Yes"}}},
        {"numbers beyond 16 bits are dropped", "[TfmAbout]\n70000=Big\n10004=Small\n", "TfmAbout", {{10004, "Small"}}},
        {"byte-order mark and CR LF", "\xEF\xBB\xBF[TfmAbout]\r\n10005=Crlf\r\n", "TfmAbout", {{10005, "Crlf"}}},
        {"section names compare without case", "[TDM]\n30001=Message\n", "Tdm", {{30001, "Message"}}},
        {"a section without ] runs to the end of the line", "[TfmMain\n29002=File\n", "TfmMain", {{29002, "File"}}},
        {"only the first of a repeated section counts", "[A]\n1=one\n[B]\n2=two\n[A]\n3=three\n", "A", {{1, "one"}}},
        {"an = inside the text stays", "[A]\n5=a = b\n", "A", {{5, "a = b"}}},
        {"text without a section applies to every section",
         "7=Everywhere\n[Other]\n8=x\n",
         "TfmAnything",
         {{7, "Everywhere"}}},
        {"a missing section with no default section gives nothing", "[A]\n1=one\n", "B", {}},
        {"invalid UTF-8 still gives the lines around it",
         "[A]\n1=ok\n2=\xFF\xFE\n3=fine\n",
         "A",
         {{1, "ok"}, {2, QString(2, QChar::ReplacementCharacter)}, {3, "fine"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Entries(c.text, c.section), c.expected) << c.what;
}

class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(builtIn.isValid() && userFolder.isValid());
        // en.lng supplies the texts shown for numbers a language lacks, as the French case shows.
        Write(builtIn.filePath("en.lng"), "[TfmAbout]\n10001=About\n10002=Version\n10003=Close\n");
        Write(builtIn.filePath("de-de.lng"), "[TfmAbout]\n10001=Info\n10002=Fassung\n10003=Schließen\n");
        Write(builtIn.filePath("fr-fr.lng"), "[TfmAbout]\n10001=À propos\n"); // lacks 10002 and 10003
    }
    TLingvarTranslator Make(const QLocale& locale = QLocale(QLocale::German, QLocale::Germany)) {
        TLingvarTranslator t(builtIn.path(), locale);
        // The user folder is placed ahead of the built-in one, so a user file for the same code
        // wins.
        t.AddPathAtFront(userFolder.path());
        return t;
    }

    QTemporaryDir builtIn;
    QTemporaryDir userFolder;
};

TEST_F(TranslatorTest, SwitchingRetranslatesRegisteredObjectsAndFillsGapsWithEnglish) {
    TLingvarTranslator t = Make();
    t.SetLanguage("de-de");
    TRecorder about("TfmAbout");
    // Translate registers the object and hands it the current language at once, and later
    // SetLanguage calls retranslate it.
    t.Translate(about);
    EXPECT_EQ(about.Texts[10002], "Fassung");

    // French lacks two numbers: they show the English design text, not the German left over.
    t.SetLanguage("fr-fr");
    EXPECT_EQ(about.Texts[10001], QString::fromUtf8("À propos"));
    EXPECT_EQ(about.Texts[10002], "Version");
    EXPECT_EQ(about.Texts[10003], "Close");

    // "default" is the design text itself.
    t.SetLanguage("de-de");
    t.SetLanguage(TLingvarTranslator::kDefaultLanguage);
    // Switching from de-de to the default language gives back the English texts, not the German
    // ones.
    EXPECT_EQ(about.Texts[10001], "About");

    // A removed object is left alone.
    t.RemoveForm(about);
    const int passes = about.Passes;
    t.SetLanguage("de-de");
    // After RemoveForm no further pass reaches the object, and its texts stay as they were.
    EXPECT_EQ(about.Passes, passes);
    EXPECT_EQ(about.Texts[10001], "About");
}

TEST_F(TranslatorTest, AUserFileWinsOverTheBuiltInTextUntilItIsDeleted) {
    TLingvarTranslator t = Make();
    // GetFileName gives the path of a code's file in the given folder. Writing there puts a user
    // file ahead of the built-in de-de.lng.
    const QString userFile = t.GetFileName("de-de", userFolder.path());
    Write(userFile, "[TfmAbout]\n10001=Über\n");
    t.SetLanguage("de-de");
    EXPECT_EQ(t.GetTranslationType(), tlftFile);
    TRecorder about("TfmAbout");
    t.Translate(about);
    EXPECT_EQ(about.Texts[10001], QString::fromUtf8("Über"));

    ASSERT_TRUE(QFile::remove(userFile));
    // Once the user file is gone, reloading falls back to the built-in file, and the type changes
    // from tlftFile to tlftResource.
    t.LoadLanguageFile();
    t.Translate(about);
    EXPECT_EQ(t.GetTranslationType(), tlftResource);
    EXPECT_EQ(about.Texts[10001], "Info");
}

TEST_F(TranslatorTest, DefaultLanguageFollowsTheUserLocale) {
    struct Case {
        QLocale locale;
        QString expected;
    };
    // There is no pt-br.lng, so pt.lng lets the Brazilian locale fall back to its language.
    // Japanese has neither file and gets the default language.
    Write(builtIn.filePath("pt.lng"), "[TfmAbout]\n10001=Sobre\n");
    const std::vector<Case> cases = {
        {QLocale(QLocale::German, QLocale::Germany), "de-de"},
        {QLocale(QLocale::Portuguese, QLocale::Brazil), "pt"}, // no pt-br: the language alone
        {QLocale(QLocale::Japanese, QLocale::Japan), TLingvarTranslator::kDefaultLanguage},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Make(c.locale).GetDefaultAvailableLanguage(), c.expected) << c.locale.name().toStdString();
}

TEST_F(TranslatorTest, TheMenuListsOneEntryPerCaptionSortedAndMarksTheCurrentLanguage) {
    Write(builtIn.filePath("pt-br.lng"), "[TfmAbout]\n10001=Sobre\n");
    Write(builtIn.filePath("pt.lng"), "[TfmAbout]\n10001=Sobre\n");
    TLingvarTranslator t = Make();
    t.SetLanguage("pt-br");
    const std::vector<TLanguageMenuEntry> menu = t.LanguageMenu();

    std::map<QString, int> perCode;
    std::map<QString, int> perCaption;
    for (const TLanguageMenuEntry& e : menu) {
        ++perCode[e.Code];
        ++perCaption[e.Caption];
        // Only the entry for the language that was set, pt-br, is marked current.
        EXPECT_EQ(e.Current, e.Code == "pt-br") << e.Caption.toStdString();
    }
    for (const auto& [caption, n] : perCaption)
        EXPECT_EQ(n, 1) << caption.toStdString();
    // Brazil has its own text; Portugal and the other Portuguese locales share the language's.
    EXPECT_EQ(perCode["pt-br"], 1);
    EXPECT_EQ(perCode["pt"], 1);
    EXPECT_EQ(perCode["de-de"], 1);
    EXPECT_EQ(perCode["en"], 1);
    // fr-fr.lng exists but there is no fr.lng, so other French locales such as fr-ca get no entry.
    EXPECT_EQ(perCode.count("fr-ca"), 0u);
    const auto brazil = std::find_if(menu.begin(), menu.end(), [](const auto& e) { return e.Code == "pt-br"; });
    ASSERT_NE(brazil, menu.end());
    EXPECT_TRUE(brazil->Caption.startsWith("pt - ")) << brazil->Caption.toStdString();
    // Brazil's caption starts with the language code and ends with the country's own name in
    // brackets.
    EXPECT_TRUE(brazil->Caption.endsWith(" ( Brasil )")) << brazil->Caption.toStdString();
    EXPECT_TRUE(std::is_sorted(menu.begin(), menu.end(), [](const auto& a, const auto& b) {
        return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
    }));
}

TEST_F(TranslatorTest, ALanguageCodeNamesNoOtherFile) {
    Write(QDir(userFolder.path()).filePath("../secret.lng"), "[TfmAbout]\n10001=Leaked\n");
    TLingvarTranslator t = Make();
    // A parent step, an absolute path and a leading dot are all refused as codes, even though
    // ../secret.lng really exists next to the user folder.
    for (const QString code : {"../secret", "/etc/passwd", ".hidden"})
        EXPECT_EQ(t.GetTranslationType(code), tlftNotAvailable) << code.toStdString();
    // The file lies outside the temporary folder, so QTemporaryDir will not remove it.
    QFile::remove(QDir(userFolder.path()).filePath("../secret.lng"));
}
