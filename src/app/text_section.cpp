/*
 * Binds numbered texts to the QString variables that show them and applies a translator pass to
 * those variables. Translate overwrites a bound variable and keeps its text from before the pass.
 * PostTranslate then turns the before and after texts into LastChanges and calls the
 * after-callback. FormatLanguageFile writes out the design texts captured when each variable was
 * bound.
 */
#include "app/text_section.h"

#include <QHash>
#include <QStringList>

void TTextSection::Bind(quint16 number, QString& target) {
    // std::map::emplace leaves an existing entry alone, so binding a number again changes nothing.
    // Design is a copy of the variable's text at bind time.
    FTargets.emplace(number, TBinding{&target, target});
}

void TTextSection::Translate(quint16 key, const QString& value) {
    const auto it = FTargets.find(key);
    if (it == FTargets.end())
        return;
    // The translator sends the design text first and then the language's text. emplace only
    // succeeds on the first call, so FBefore holds the text from before either one was applied.
    FBefore.emplace(key, *it->second.Target); // only the first text of the pass counts
    *it->second.Target = value;
}

void TTextSection::PostTranslate() {
    FLastChanges.clear();
    for (const auto& [key, before] : FBefore) {
        const QString& now = *FTargets.at(key).Target;
        // A text that ends where it began is no change, even if it was overwritten on the way. An
        // empty earlier text never becomes a key.
        if (before != now && !before.isEmpty())
            FLastChanges.insert(before, now);
    }
    FBefore.clear();
    if (FAfter)
        FAfter();
}

TTextSection::TDesignTexts TTextSection::DesignTexts() const {
    TDesignTexts texts;
    texts.reserve(FTargets.size());
    for (const auto& [number, binding] : FTargets)
        texts.emplace_back(number, binding.Design);
    return texts;
}

QByteArray FormatLanguageFile(const std::vector<const TTextSection*>& sections) {
    // Several tables may share a section: they are written as one, under the first one's name.
    QStringList order;
    QHash<QString, std::map<quint16, QString>> merged;
    for (const TTextSection* section : sections) {
        const QString key = section->GetTranslateSectionName().toLower();
        if (!merged.contains(key))
            order << section->GetTranslateSectionName();
        for (const auto& [number, text] : section->DesignTexts())
            merged[key].emplace(number, text);
    }
    QByteArray out;
    for (const QString& name : order) {
        if (!out.isEmpty())
            out += '\n';
        out += '[' + name.toUtf8() + "]\n";
        for (const auto& [number, text] : merged.value(name.toLower()))
            out += QByteArray::number(number) + '=' + text.toUtf8() + '\n';
    }
    return out;
}
