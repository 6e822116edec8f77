#pragma once

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

// Every window and the data module take the texts a user sees from the translator: each names its
// section, and the translator hands it every (number, text) pair of that section in the current
// language. Numbers an object does not know are ignored, so a language text may carry sections and
// numbers that this program does not use.
class ITranslatable {
public:
    virtual ~ITranslatable() = default;
    // Puts the text of number key where it belongs.
    virtual void Translate(quint16 key, const QString& value) = 0;
    // The section of the language text that holds this object's texts (compared without regard to
    // case).
    virtual QString GetTranslateSectionName() const = 0;
    // Called once after all pairs of a pass.
    virtual void PostTranslate() {}
};

enum TTranlationLanguageFileType { tlftFile, tlftResource, tlftNotAvailable };

struct TMyLocaleInfo {
    QString Language;        // ISO 639 code, lower case
    QString Country;         // ISO 3166 code, lower case
    QString CountryLanguage; // the code used everywhere: "xx" or "xx-yy"
    QString Caption;         // the language menu's text: "de - Deutsch ( Deutschland )" or "de - Deutsch"
};

// One entry of the language menu.
struct TLanguageMenuEntry {
    QString Caption;
    QString Code;
    bool Current = false;
};

// One parsed language text: its sections, each a list of (number, text) in file order.
class TLanguageText {
public:
    using TEntries = std::vector<std::pair<quint16, QString>>;
    static const QString kDefaultSection; // lines before the first section header

    // Parses the format of a language file: a line holding "[" starts a section named by the text up
    // to "]"; other non-empty lines are "number = text", blanks around both trimmed; a number part
    // that is not a number gives 0. Nothing in the text can make parsing fail.
    static TLanguageText Parse(const QByteArray& data);

    // The entries of section name (without regard to case), else of the default section, else none.
    const TEntries* Section(const QString& name) const;
    bool IsEmpty() const { return FSections.isEmpty(); }
    QStringList SectionNames() const { return FOrder; }

private:
    QHash<QString, TEntries> FSections; // key: section name in lower case
    QStringList FOrder;                 // section names as written, in file order
};

// The process's translator: knows the current language, finds its text (a file in one of the
// folders of the path list, else a text built into the program), and translates every registered
// object again when the language changes.
//
// Where a language text lacks a number, the object gets the English design text for it (the built-in
// English text), never the text of the language shown before. The code "default" stands for the
// design texts themselves.
class TLingvarTranslator {
public:
    static const QString kDefaultLanguage; // "default"
    static const QString kEnglish;         // "en": the design texts, built in

    // resourcePrefix: where the built-in language texts are, "<prefix>/<code>.lng" (":/lang" in the
    // program). locale: the user's locale, for the default language and the menu's marks.
    explicit TLingvarTranslator(const QString& resourcePrefix = QStringLiteral(":/lang"),
                                const QLocale& locale = QLocale::system());

    // Translates O in the current language and registers it for later changes of language.
    bool Translate(ITranslatable& O);
    // Unregisters O; every translated object calls it before it is destroyed.
    void RemoveForm(ITranslatable& O);

    QString Language() const { return FLanguage; }
    // Sets the language (a code, or "default") and translates every registered object again, in the
    // order they were first translated.
    void SetLanguage(const QString& code);
    // Reads the current language's text again (after the translation editor saved a file).
    void LoadLanguageFile();

    // The raw lines of a language's text: its file, else its built-in text; empty when neither exists.
    QStringList GetLanguageFile(const QString& code) const;
    QByteArray LanguageData(const QString& code) const;

    TTranlationLanguageFileType GetTranslationType(const QString& code = QString()) const;
    bool IsTranslationAvailable(const QString& code = QString()) const {
        return GetTranslationType(code) != tlftNotAvailable;
    }
    // With a folder: folder/code.lng. Without: the first folder of the path list where that file
    // exists, or the last one tried.
    QString GetFileName(const QString& code = QString(), const QString& folder = QString()) const;
    QString GetResourceFileName(const QString& code) const;
    bool IsResourceLanguageFileAvailable(const QString& code) const;

    // Folders searched for language files, first wins; a file wins over the built-in text.
    const QStringList& PathList() const { return FPathList; }
    void AddPathAtFront(const QString& folder);
    // Where the translation editor saves: the first folder of the path list.
    QString GetPathToWrite() const { return FPathList.value(0); }

    // The code of a locale: language, with "-country" when addCountry.
    static QString GetLanguageForLocale(const QLocale& locale, bool addCountry);
    static TMyLocaleInfo GetMyLocaleInfo(const QLocale& locale, bool captionCountry);
    // The user's locale with its country when that is available, else without, else "default".
    QString GetDefaultAvailableLanguage() const;

    // The language menu: one entry per caption for every locale that has a translation (with its
    // country when one exists for it, else without), sorted by caption without regard to case.
    std::vector<TLanguageMenuEntry> LanguageMenu() const;

    // Every built-in language code, sorted.
    QStringList BuiltInLanguages() const;

private:
    void Apply(ITranslatable& O) const;
    static QString Normalized(const QString& code) { return code.trimmed().toLower(); }

    QString FResourcePrefix;
    QLocale FCurrentLocale;
    QString FLanguage = kDefaultLanguage;
    QStringList FPathList;
    TLanguageText FText;   // the current language
    TLanguageText FDesign; // the built-in English text, handed over first
    QList<ITranslatable*> FTranslatedForms;
};

// The program's translator, made on first use with the folder of the executable in its path list and
// the default available language.
TLingvarTranslator& Translator();

// Registers an object with the program's translator for its lifetime.
class TTranslatedObject {
public:
    explicit TTranslatedObject(ITranslatable& object) : FObject(object) { Translator().Translate(FObject); }
    ~TTranslatedObject() { Translator().RemoveForm(FObject); }
    TTranslatedObject(const TTranslatedObject&) = delete;
    TTranslatedObject& operator=(const TTranslatedObject&) = delete;

private:
    ITranslatable& FObject;
};
