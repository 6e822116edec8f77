#include "app/translator.h"
#include "ui/text_sections.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <map>

// The English language file is the design texts of the code's tables, and every built-in language
// file follows the rules a language text must keep to be shown correctly.

namespace {

using TSectionTexts = std::map<quint16, QString>;
using TLanguage = std::map<QString, TSectionTexts>; // section name in lower case

QByteArray ResourceText(const QString& code) {
    QFile f(QStringLiteral(":/lang/%1.lng").arg(code));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TLanguage Parsed(const QByteArray& data) {
    const TLanguageText text = TLanguageText::Parse(data);
    TLanguage language;
    for (const QString& name : text.SectionNames())
        if (name != TLanguageText::kDefaultSection)
            for (const auto& [number, value] : *text.Section(name))
                language[name.toLower()].emplace(number, value);
    return language;
}

// The placeholders of a text, sorted: "%s", "%d" and "%1".."%99" ("%%" is a percent sign).
QStringList Placeholders(const QString& text) {
    static const QRegularExpression re(QStringLiteral("%(%|s|d|\\d{1,2})"));
    QStringList found;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QString m = it.next().captured(0);
        if (m != QStringLiteral("%%"))
            found << m;
    }
    found.sort();
    return found;
}

// The accelerator key of a text ("&&" is a literal ampersand), null when it has none.
QChar Accelerator(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        // "Cafe & Take out" names a category: an ampersand before a blank marks no key.
        return text[i + 1].isLetterOrNumber() ? text[i + 1].toLower() : QChar();
    }
    return {};
}

// Every rule a language file breaks, as readable lines (empty: none). english: the design texts.
QStringList RuleBreaches(const QByteArray& data, const TLanguage& english) {
    QStringList breaches;
    QString all = QString::fromUtf8(data);
    for (const QString& line : all.split(u'\n')) {
        const QString t = line.trimmed();
        if (t.contains(u'[') && !(t.startsWith(u'[') && t.endsWith(u']')))
            breaches << QStringLiteral("a text holds \"[\": %1").arg(t);
    }
    const TLanguage language = Parsed(data);
    for (const auto& [section, texts] : english) {
        const auto it = language.find(section);
        if (it == language.end()) {
            breaches << QStringLiteral("section %1 is missing").arg(section);
            continue;
        }
        for (const auto& [number, design] : texts) {
            const auto t = it->second.find(number);
            if (t == it->second.end())
                breaches << QStringLiteral("%1 %2 is missing").arg(section).arg(number);
            else if (t->second.isEmpty())
                breaches << QStringLiteral("%1 %2 is empty").arg(section).arg(number);
            else if (Placeholders(t->second) != Placeholders(design))
                breaches
                    << QStringLiteral("%1 %2 has other placeholders than \"%3\"").arg(section).arg(number).arg(design);
        }
    }
    for (const auto& [section, texts] : language) {
        const auto e = english.find(section);
        std::map<QChar, quint16> keys;
        for (const auto& [number, text] : texts) {
            if (e == english.end() || !e->second.count(number))
                breaches << QStringLiteral("%1 %2 is not in the English text").arg(section).arg(number);
            const QChar key = Accelerator(text);
            if (key.isNull())
                continue;
            const auto [first, fresh] = keys.emplace(key, number);
            if (!fresh)
                breaches << QStringLiteral("%1 %2 and %3 share the accelerator %4")
                                .arg(section)
                                .arg(first->second)
                                .arg(number)
                                .arg(key);
        }
    }
    return breaches;
}

TLanguage English() {
    return Parsed(FormatLanguageFile(AllTextSections()));
}

} // namespace

// Run with QUILLFEN_WRITE_EN_LNG=<path to resources/lang/en.lng> to write the English text from the
// code's tables; without it the test fails when the built-in English text and the tables differ.
TEST(LanguageFiles, EnglishIsTheDesignTextOfTheCode) {
    const QByteArray design = FormatLanguageFile(AllTextSections());
    if (const QByteArray target = qgetenv("QUILLFEN_WRITE_EN_LNG"); !target.isEmpty()) {
        QFile f(QString::fromLocal8Bit(target));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(design);
    }
    EXPECT_EQ(QString::fromUtf8(ResourceText(QStringLiteral("en"))).toStdString(),
              QString::fromUtf8(design).toStdString());
}

TEST(LanguageFiles, DesignTextsFitTheFormat) {
    // A text cannot span lines, start or end with blanks, or hold "[": the file could not carry it.
    for (const TTextSection* section : AllTextSections())
        for (const auto& [number, text] : section->DesignTexts()) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(section->GetTranslateSectionName()).arg(number).toStdString());
            EXPECT_FALSE(text.contains(u'\n') || text.contains(u'\r'));
            EXPECT_EQ(text, text.trimmed());
            EXPECT_FALSE(text.contains(u'['));
            EXPECT_FALSE(text.isEmpty());
        }
}

TEST(LanguageFiles, NoNumberIsBoundTwiceInOneSection) {
    std::map<QString, QSet<quint16>> seen;
    for (const TTextSection* section : AllTextSections())
        for (const auto& [number, text] : section->DesignTexts()) {
            auto& numbers = seen[section->GetTranslateSectionName().toLower()];
            EXPECT_FALSE(numbers.contains(number)) << section->GetTranslateSectionName().toStdString() << ' ' << number;
            numbers.insert(number);
        }
}

TEST(LanguageFiles, EveryBuiltInLanguageKeepsTheRules) {
    const TLanguage english = English();
    const QStringList codes = QDir(QStringLiteral(":/lang")).entryList({QStringLiteral("*.lng")}, QDir::Files);
    ASSERT_TRUE(codes.contains(QStringLiteral("en.lng")));
    for (const QString& file : codes) {
        SCOPED_TRACE(file.toStdString());
        const QByteArray data = ResourceText(file.chopped(4));
        EXPECT_EQ(RuleBreaches(data, english).join(u'\n').toStdString(), "");
    }
}

TEST(LanguageFiles, TranslationsDifferFromEnglishWhereTheyMust) {
    // An untranslated copy of English would pass every other rule.
    struct Text {
        const char* section;
        quint16 number;
    };
    const std::vector<Text> mustDiffer = {
        {"tfmmain", 29011}, {"tfmmain", 29031}, {"tfmmain", 29041}, {"tfmmain", 29051},
        {"tfmmain", 29061}, {"tfmmain", 29101}, {"tfmmain", 29102}, {"tfmmain", 29103},
        {"tdm", 30036},     {"tdm", 30037},     {"tcli", 36004},
    };
    const TLanguage english = English();
    const QStringList codes = QDir(QStringLiteral(":/lang")).entryList({QStringLiteral("*.lng")}, QDir::Files);
    for (const QString& file : codes) {
        if (file == QStringLiteral("en.lng"))
            continue;
        const TLanguage language = Parsed(ResourceText(file.chopped(4)));
        for (const Text& t : mustDiffer) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(file, QLatin1String(t.section)).arg(t.number).toStdString());
            const auto s = language.find(QLatin1String(t.section));
            ASSERT_NE(s, language.end());
            const auto v = s->second.find(t.number);
            ASSERT_NE(v, s->second.end());
            EXPECT_NE(v->second, english.at(QLatin1String(t.section)).at(t.number));
        }
    }
}

// The checks themselves, held against files that break one rule each.
struct BreachCase {
    const char* what;
    QByteArray file;
    const char* expected; // part of the first breach reported
};

class LanguageRules : public testing::TestWithParam<BreachCase> {};

TEST_P(LanguageRules, FindsTheBreach) {
    const TLanguage english = Parsed("[A]\n1=&File\n2=Delete %s of %d\n3=&Edit\n");
    const QStringList breaches = RuleBreaches(GetParam().file, english);
    // The breach comes first (a "[" inside a text also hides the entry: a second breach).
    ASSERT_FALSE(breaches.isEmpty());
    EXPECT_TRUE(breaches[0].contains(QLatin1String(GetParam().expected))) << breaches.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    LanguageFiles, LanguageRules,
    testing::Values(BreachCase{"missing number", "[A]\n1=&Datei\n3=&Bearbeiten\n", "a 2 is missing"},
                    BreachCase{"missing section", "[B]\n", "section a is missing"},
                    BreachCase{"placeholder lost", "[A]\n1=&Datei\n2=Lösche %s\n3=&Bearbeiten\n", "other placeholders"},
                    BreachCase{"empty text", "[A]\n1=&Datei\n2=\n3=&Bearbeiten\n", "a 2 is empty"},
                    BreachCase{"bracket in a text", "[A]\n1=&Datei\n2=%s von %d\n3=&Bearbeiten [x]\n", "holds \"[\""},
                    BreachCase{"shared accelerator", "[A]\n1=&Datei\n2=%s von %d\n3=&Drucken\n",
                               "share the accelerator"},
                    BreachCase{"shared accelerator in another case", "[A]\n1=&Datei\n2=%s von %d\n3=&drucken\n",
                               "share the accelerator"},
                    BreachCase{"number unknown to English", "[A]\n1=&Datei\n2=%s von %d\n3=&Bearbeiten\n9=x\n",
                               "a 9 is not in the English text"}),
    [](const testing::TestParamInfo<BreachCase>& info) {
        QString name = QString::fromLatin1(info.param.what);
        name.replace(u' ', u'_');
        return name.toStdString();
    });

TEST(LanguageFiles, AWellFormedFileHasNoBreach) {
    const TLanguage english = Parsed("[A]\n1=&File\n2=Delete %s of %d\n3=&Edit\n");
    EXPECT_TRUE(RuleBreaches("[A]\n1=&Datei\n2=%d: %s löschen\n3=&Bearbeiten && mehr\n", english).isEmpty());
}
