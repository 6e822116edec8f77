#pragma once

#include "app/translator.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <vector>

// One section of the language text bound to the variables that hold its texts: each number names one
// QString that the section's owner reads when it shows the text. The value a variable holds when it
// is bound is its English design text; the design texts of every section together are the English
// language file (resources/lang/en.lng), and a test keeps the two equal.
class TTextSection : public ITranslatable {
public:
    using TDesignTexts = std::vector<std::pair<quint16, QString>>;

    explicit TTextSection(QString section) : FSection(std::move(section)) {}

    // Binds number to target; target must outlive the section. Binding a number twice is a
    // programming error and keeps the first binding.
    void Bind(quint16 number, QString& target);
    // Binds every text of a table that offers ForEach(int id, QString&) under base + id.
    template <class TTable> void BindTable(TTable& table, int base) {
        table.ForEach([this, base](int id, QString& text) { Bind(static_cast<quint16>(base + id), text); });
    }

    void Translate(quint16 key, const QString& value) override;
    QString GetTranslateSectionName() const override { return FSection; }
    void PostTranslate() override;
    // Called at the end of every pass, after LastChanges is known (owners rebuild what they composed).
    void SetAfterTranslate(std::function<void()> after) { FAfter = std::move(after); }

    // What the last pass of the translator changed: the text shown before -> the text now.
    const QHash<QString, QString>& LastChanges() const { return FLastChanges; }

    // The design texts by number, ascending.
    TDesignTexts DesignTexts() const;
    bool Has(quint16 number) const { return FTargets.count(number) != 0; }

private:
    struct TBinding {
        QString* Target;
        QString Design;
    };
    QString FSection;
    std::map<quint16, TBinding> FTargets;
    std::map<quint16, QString> FBefore; // the texts of this pass before it changed them
    QHash<QString, QString> FLastChanges;
    std::function<void()> FAfter;
};

// A window's own registration: re-applies the window's texts after every pass of the translator
// (the texts themselves are already in the window's text section by then).
class TRetranslator : public ITranslatable {
public:
    template <class F>
    TRetranslator(QString section, F apply) : FSection(std::move(section)), FApply(std::move(apply)) {}
    void Translate(quint16, const QString&) override {}
    QString GetTranslateSectionName() const override { return FSection; }
    void PostTranslate() override {
        if (FApply)
            FApply();
    }

private:
    QString FSection;
    std::function<void()> FApply;
};

// Formats the design texts of sections as a language file: "[Section]" then "number=text" lines.
QByteArray FormatLanguageFile(const std::vector<const TTextSection*>& sections);
