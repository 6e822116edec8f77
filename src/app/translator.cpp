/*
 * Loads language texts and hands them to translatable objects. TLanguageText::Parse turns UTF-8
 * text into sections of (number, text) pairs in file order. The translator keeps the built-in
 * English text in FDesign and the current language in FText. Apply gives an object its design
 * section, then its section of the current language, then PostTranslate. SetLanguage reloads FText
 * and applies it again to every registered object. The remaining methods find a language's text,
 * where a .lng file in a path-list folder wins over the built-in resource, and derive the default
 * language and menu from locales.
 */
#include "app/translator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

const QString TLanguageText::kDefaultSection = QStringLiteral("---default---");
const QString TLingvarTranslator::kDefaultLanguage = QStringLiteral("default");
const QString TLingvarTranslator::kEnglish = QStringLiteral("en");

namespace {

// A missing or unreadable file gives an empty array, which parses to an empty text. A missing
// language therefore shows only design texts.
QByteArray ReadWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

TLanguageText TLanguageText::Parse(const QByteArray& data) {
    TLanguageText text;
    // Invalid UTF-8 turns into replacement characters: a damaged file still gives what can be read.
    QString all = QString::fromUtf8(data);
    // Removes a leading byte-order mark. Otherwise it stays in the first line, and a number on
    // that line would not parse.
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    TEntries* current = nullptr;
    bool skipping = false; // inside a section that occurred before: only the first counts
    // Sections are looked up in lower case. A header seen before sets skipping, so its lines are
    // dropped until the next header. FOrder keeps the first spelling of each name.
    const auto open = [&](const QString& name) {
        const QString key = name.toLower();
        skipping = text.FSections.contains(key);
        if (!skipping) {
            current = &text.FSections[key];
            text.FOrder << name;
        }
    };
    for (QStringView line : QStringView(all).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A '[' anywhere in the line makes it a header. For example, "12=[x]" opens section "x"
        // instead of giving entry 12.
        const qsizetype bracket = line.indexOf(u'[');
        if (bracket >= 0) {
            const qsizetype close = line.indexOf(u']', bracket + 1);
            // Without ']' the name runs to the end of the line: "[Main" gives "Main".
            const QStringView name = line.mid(bracket + 1, close < 0 ? -1 : close - bracket - 1).trimmed();
            open(name.toString());
            continue;
        }
        if (line.trimmed().isEmpty() || skipping)
            continue;
        // Lines before any header go to the default section. Section() falls back to that section
        // for names it does not find.
        if (!current)
            open(kDefaultSection);
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue; // number 0, empty text: nothing any object takes
        bool ok = false;
        const uint number = line.left(eq).trimmed().toUInt(&ok);
        // Keys are quint16 and 0 is never used. "70000=x", "0=x" and "abc=x" are all dropped.
        if (!ok || number == 0 || number > 0xFFFF)
            continue;
        // Duplicates are kept in file order. The later one reaches the object last and so wins
        // when the object overwrites.
        current->emplace_back(static_cast<quint16>(number), line.mid(eq + 1).trimmed().toString());
    }
    return text;
}

const TLanguageText::TEntries* TLanguageText::Section(const QString& name) const {
    auto it = FSections.constFind(name.toLower());
    if (it == FSections.cend())
        it = FSections.constFind(kDefaultSection);
    return it == FSections.cend() ? nullptr : &it.value();
}

TLingvarTranslator::TLingvarTranslator(const QString& resourcePrefix, const QLocale& locale)
    : FResourcePrefix(resourcePrefix), FCurrentLocale(locale) {
    // Read once at construction from the built-in "en" text. It does not depend on the current
    // language.
    FDesign = TLanguageText::Parse(ReadWhole(GetResourceFileName(kEnglish)));
}

bool TLingvarTranslator::Translate(ITranslatable& O) {
    // The object is translated before it is registered. The contains check keeps each object in
    // the list once.
    Apply(O);
    if (!FTranslatedForms.contains(&O))
        FTranslatedForms.append(&O);
    return true;
}

void TLingvarTranslator::RemoveForm(ITranslatable& O) {
    FTranslatedForms.removeAll(&O);
}

void TLingvarTranslator::Apply(ITranslatable& O) const {
    const QString section = O.GetTranslateSectionName();
    // The design texts first, so that a number the language lacks shows English, not what the
    // language shown before put there.
    if (const TLanguageText::TEntries* design = FDesign.Section(section))
        for (const auto& [key, value] : *design)
            O.Translate(key, value);
    if (const TLanguageText::TEntries* entries = FText.Section(section))
        for (const auto& [key, value] : *entries)
            O.Translate(key, value);
    O.PostTranslate();
}

void TLingvarTranslator::SetLanguage(const QString& code) {
    // Normalized trims and lower-cases, so " DE " becomes "de". An empty or blank code becomes
    // "default".
    const QString language = Normalized(code).isEmpty() ? kDefaultLanguage : Normalized(code);
    FLanguage = language;
    LoadLanguageFile();
    // The loop walks a copy, so registering or unregistering during a pass does not alter the list
    // being iterated.
    const QList<ITranslatable*> forms = FTranslatedForms;
    for (ITranslatable* O : forms)
        Apply(*O);
}

void TLingvarTranslator::LoadLanguageFile() {
    // "default" gets an empty text, so Apply hands over only the design texts.
    FText = FLanguage == kDefaultLanguage ? TLanguageText() : TLanguageText::Parse(LanguageData(FLanguage));
}

QByteArray TLingvarTranslator::LanguageData(const QString& code) const {
    const QString c = Normalized(code);
    const QString file = GetFileName(c);
    // GetFileName is empty for a code with separators or a leading dot, and then only the built-in
    // text is tried.
    if (!file.isEmpty() && QFileInfo::exists(file))
        return ReadWhole(file);
    return ReadWhole(GetResourceFileName(c));
}

QStringList TLingvarTranslator::GetLanguageFile(const QString& code) const {
    QString all = QString::fromUtf8(LanguageData(code));
    if (all.startsWith(QChar(0xFEFF)))
        all.remove(0, 1);
    // Empty data gives an empty list, not one empty line.
    if (all.isEmpty())
        return {};
    QStringList lines = all.split(u'\n');
    for (QString& line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    // A final newline leaves an empty last element, which is dropped: "a\nb\n" gives ["a","b"].
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TTranlationLanguageFileType TLingvarTranslator::GetTranslationType(const QString& code) const {
    // An empty code means the current language, which is already normalized. "default" is never
    // reported as available.
    const QString c = code.isEmpty() ? FLanguage : Normalized(code);
    if (c.isEmpty() || c == kDefaultLanguage)
        return tlftNotAvailable;
    const QString file = GetFileName(c);
    if (!file.isEmpty() && QFileInfo::exists(file))
        return tlftFile;
    return IsResourceLanguageFileAvailable(c) ? tlftResource : tlftNotAvailable;
}

QString TLingvarTranslator::GetFileName(const QString& code, const QString& folder) const {
    const QString c = code.isEmpty() ? FLanguage : Normalized(code);
    // A code names a file in a folder and nothing else: no separators, no way up.
    if (c.isEmpty() || c.contains(u'/') || c.contains(u'\\') || c.startsWith(u'.'))
        return {};
    const QString name = c + QStringLiteral(".lng");
    // With a folder given, the path is returned without checking that the file exists.
    if (!folder.isEmpty())
        return QDir(folder).filePath(name);
    // tried ends as the candidate in the last folder. With an empty path list the result is empty.
    QString tried;
    for (const QString& f : FPathList) {
        tried = QDir(f).filePath(name);
        if (QFileInfo::exists(tried))
            return tried;
    }
    return tried;
}

QString TLingvarTranslator::GetResourceFileName(const QString& code) const {
    return FResourcePrefix + u'/' + Normalized(code) + QStringLiteral(".lng");
}

bool TLingvarTranslator::IsResourceLanguageFileAvailable(const QString& code) const {
    const QString c = Normalized(code);
    return !c.isEmpty() && !c.contains(u'/') && QFileInfo::exists(GetResourceFileName(c));
}

void TLingvarTranslator::AddPathAtFront(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (!clean.isEmpty() && !FPathList.contains(clean))
        FPathList.prepend(clean);
}

QString TLingvarTranslator::GetLanguageForLocale(const QLocale& locale, bool addCountry) {
    // A German locale for Austria gives "de" or "de-at". A locale without a territory always gives
    // the language alone.
    const QString language = QLocale::languageToCode(locale.language()).toLower();
    if (!addCountry || locale.territory() == QLocale::AnyTerritory)
        return language;
    return language + u'-' + QLocale::territoryToCode(locale.territory()).toLower();
}

TMyLocaleInfo TLingvarTranslator::GetMyLocaleInfo(const QLocale& locale, bool captionCountry) {
    TMyLocaleInfo info;
    info.Language = QLocale::languageToCode(locale.language()).toLower();
    info.Country = QLocale::territoryToCode(locale.territory()).toLower();
    // Without the country the name is the language's own (en_GB alone would say "British English").
    QString languageName =
        captionCountry ? locale.nativeLanguageName() : QLocale(locale.language()).nativeLanguageName();
    if (languageName.isEmpty())
        languageName = info.Language;
    if (captionCountry) {
        QString countryName = locale.nativeTerritoryName();
        if (countryName.isEmpty())
            countryName = info.Country;
        info.CountryLanguage = info.Language + u'-' + info.Country;
        info.Caption = QStringLiteral("%1 - %2 ( %3 )").arg(info.Language, languageName, countryName);
    } else {
        info.CountryLanguage = info.Language;
        info.Caption = QStringLiteral("%1 - %2").arg(info.Language, languageName);
    }
    return info;
}

QString TLingvarTranslator::GetDefaultAvailableLanguage() const {
    // Tries the code with the country first. For de_AT: "de-at", then "de", then "default".
    for (const bool withCountry : {true, false}) {
        const QString code = GetLanguageForLocale(FCurrentLocale, withCountry);
        if (IsTranslationAvailable(code))
            return code;
    }
    return kDefaultLanguage;
}

std::vector<TLanguageMenuEntry> TLingvarTranslator::LanguageMenu() const {
    std::vector<TLanguageMenuEntry> entries;
    QSet<QString> captions;
    QSet<QString> tried;
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale& locale : locales) {
        // The C locale has no language code worth offering.
        if (locale.language() == QLocale::C)
            continue;
        TMyLocaleInfo info = GetMyLocaleInfo(locale, true);
        if (!IsTranslationAvailable(info.CountryLanguage)) {
            info = GetMyLocaleInfo(locale, false);
            // Language-only codes found missing are remembered in tried, so later locales of the
            // same language skip the lookup.
            if (tried.contains(info.CountryLanguage) || !IsTranslationAvailable(info.CountryLanguage)) {
                tried.insert(info.CountryLanguage);
                continue;
            }
        }
        // Many locales fall back to the same language-only caption, such as "de - Deutsch". Only
        // the first one makes an entry.
        if (captions.contains(info.Caption))
            continue;
        captions.insert(info.Caption);
        entries.push_back(
            {info.Caption, info.CountryLanguage, info.CountryLanguage.compare(FLanguage, Qt::CaseInsensitive) == 0});
    }
    std::sort(entries.begin(), entries.end(), [](const TLanguageMenuEntry& a, const TLanguageMenuEntry& b) {
        return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

QStringList TLingvarTranslator::BuiltInLanguages() const {
    QStringList codes;
    // The resource folder's *.lng files come in name order. chopped(4) removes ".lng".
    for (const QString& name : QDir(FResourcePrefix).entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name))
        codes << name.chopped(4);
    return codes;
}

TLingvarTranslator& Translator() {
    // A function-local static, built once on the first call.
    static TLingvarTranslator translator = [] {
        TLingvarTranslator t;
        // applicationDirPath needs an application object. Without one the path list stays empty
        // and only built-in texts are found.
        if (QCoreApplication::instance())
            t.AddPathAtFront(QCoreApplication::applicationDirPath());
        t.SetLanguage(t.GetDefaultAvailableLanguage());
        return t;
    }();
    return translator;
}
