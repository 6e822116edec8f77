/*
 * Keeps an INI settings file in memory as ordered sections of key/value entries, with section and
 * key names matched without regard to case. A path "Section\\Key" is split at its last backslash,
 * and a path without one falls in kDefaultSection. The file is read once on construction. Each
 * write changes memory and then calls Changed, which rewrites the whole file through Flush when
 * FAutoFlush is set. WriteList turns that off while it writes, so a list costs one file write.
 */
#include "app/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

// Case-insensitive, so "Count" and "count" name the same entry and the same section.
bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The size check keeps a lone quote character from counting as both ends; the two ends must be the
// same kind of quote.
bool Quoted(const QString& v) {
    return v.size() >= 2 && ((v.startsWith(u'"') && v.endsWith(u'"')) || (v.startsWith(u'\'') && v.endsWith(u'\'')));
}

// The INI rules: blanks around a key and around a value are not part of them, and one pair of
// quotes around a value is taken off (that is how a value keeps blanks at its ends).
QString ValueFromFile(const QString& text) {
    // Example: the text after '=' being ` "  a " ` trims to `"  a "` and reads as `  a `, with
    // both blanks kept.
    const QString v = text.trimmed();
    return Quoted(v) ? v.mid(1, v.size() - 2) : v;
}

// The other way: a value that would not read back as it is gets quotes.
QString ValueToFile(const QString& value) {
    if (value.isEmpty())
        return value;
    // A value already wrapped in quotes gets another pair: `"x"` is written `""x""`, which reads
    // back as `"x"`.
    const bool blankEnds = value.front().isSpace() || value.back().isSpace();
    return blankEnds || Quoted(value) ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

} // namespace

// A missing file simply leaves the store empty.
TSettingsStore::TSettingsStore(QString fileName) : FFileName(std::move(fileName)) {
    Load();
}

QString TSettingsStore::SectionOf(const QString& path) {
    // Example: "A\\B\\Key" gives section "A\\B" and key "Key".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    return slash < 0 ? kDefaultSection : path.left(slash);
}

QString TSettingsStore::KeyOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    return slash < 0 ? path : path.mid(slash + 1);
}

void TSettingsStore::Load() {
    // Cleared first, so loading again replaces everything held in memory.
    FSections.clear();
    QFile file(FFileName);
    // A file that cannot be opened gives an empty store, with no error recorded.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    const QString text = QString::fromUtf8(file.readAll());
    Section* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A header naming a section seen before adds to that section instead of starting a
            // second one.
            current = &SectionFor(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // An '=' at position 0 means an empty key; a setting before any section header has no
        // section to go to.
        if (eq <= 0 || current == nullptr)
            continue; // not a setting: ignored, as the INI rules have always done
        const QString key = line.left(eq).trimmed();
        const QString value = ValueFromFile(line.mid(eq + 1));
        auto it = std::find_if(current->entries.begin(), current->entries.end(),
                               [&](const Entry& e) { return SameName(e.key, key); });
        if (it == current->entries.end())
            current->entries.push_back({key, value});
        // A repeated key keeps its first value, like the platform's INI reader.
    }
}

const TSettingsStore::Section* TSettingsStore::FindSection(const QString& name) const {
    auto it =
        std::find_if(FSections.begin(), FSections.end(), [&](const Section& s) { return SameName(s.name, name); });
    return it == FSections.end() ? nullptr : &*it;
}

// A new section goes at the end, so sections are written in the order they were first met.
TSettingsStore::Section& TSettingsStore::SectionFor(const QString& name) {
    auto it =
        std::find_if(FSections.begin(), FSections.end(), [&](const Section& s) { return SameName(s.name, name); });
    if (it != FSections.end())
        return *it;
    FSections.push_back({name, {}});
    return FSections.back();
}

const TSettingsStore::Entry* TSettingsStore::FindEntry(const QString& path) const {
    const Section* section = FindSection(SectionOf(path));
    if (!section)
        return nullptr;
    const QString key = KeyOf(path);
    auto it = std::find_if(section->entries.begin(), section->entries.end(),
                           [&](const Entry& e) { return SameName(e.key, key); });
    return it == section->entries.end() ? nullptr : &*it;
}

bool TSettingsStore::ValueExists(const QString& path) const {
    return FindEntry(path) != nullptr;
}

QString TSettingsStore::ReadString(const QString& path, const QString& def) const {
    const Entry* e = FindEntry(path);
    return e ? e->value : def;
}

int TSettingsStore::ReadInteger(const QString& path, int def) const {
    const Entry* e = FindEntry(path);
    if (!e)
        return def;
    bool ok = false;
    // Anything that does not parse whole, such as "12abc", gives def.
    const int value = e->value.trimmed().toInt(&ok);
    return ok ? value : def;
}

bool TSettingsStore::ReadBoolean(const QString& path, bool def) const {
    const Entry* e = FindEntry(path);
    if (!e)
        return def;
    // Example: "yes" is true, "N" is false, "2" is true, "0" is false, and "maybe" gives def.
    const QString v = e->value.trimmed().toUpper();
    if (v == u"TRUE" || v == u"YES" || v == u"Y")
        return true;
    if (v == u"FALSE" || v == u"NO" || v == u"N")
        return false;
    // Older files wrote booleans as numbers.
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n != 0 : def;
}

void TSettingsStore::WriteString(const QString& path, const QString& value) {
    QString clean = value;
    // A line break would end the value early and turn its tail into a bogus key.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section& section = SectionFor(SectionOf(path));
    const QString key = KeyOf(path);
    auto it = std::find_if(section.entries.begin(), section.entries.end(),
                           [&](const Entry& e) { return SameName(e.key, key); });
    // An existing key keeps the spelling it was first stored with; writing an unchanged value
    // returns before Changed, so it causes no file write.
    if (it == section.entries.end())
        section.entries.push_back({key, clean});
    else if (it->value == clean)
        return;
    else
        it->value = clean;
    Changed();
}

void TSettingsStore::WriteInteger(const QString& path, int value) {
    WriteString(path, QString::number(value));
}

void TSettingsStore::WriteBoolean(const QString& path, bool value) {
    WriteString(path, value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

QString TSettingsStore::CutToUtf8Bytes(const QString& value, int maxBytes) {
    QByteArray bytes = value.toUtf8();
    if (bytes.size() <= maxBytes)
        return value;
    qsizetype cut = maxBytes;
    // Step back over continuation bytes so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return QString::fromUtf8(bytes);
}

QString TSettingsStore::ReadUtf8Limited(const QString& path, const QString& def) const {
    return ValueExists(path) ? CutToUtf8Bytes(ReadString(path), 254) : def;
}

void TSettingsStore::WriteUtf8Limited(const QString& path, const QString& value) {
    WriteString(path, CutToUtf8Bytes(value, 254));
}

QStringList TSettingsStore::ReadList(const QString& section) const {
    QStringList items;
    // A negative Count reads as 0. A missing ItemN is skipped, so the list can be shorter than
    // Count.
    const int count = std::max(0, ReadInteger(section + QStringLiteral("\\Count"), 0));
    for (int i = 0; i < count; ++i) {
        const QString path = section + QStringLiteral("\\Item") + QString::number(i);
        if (ValueExists(path))
            items << ReadString(path);
    }
    return items;
}

void TSettingsStore::WriteList(const QString& section, const QStringList& items) {
    // With auto-flush off, the erase and each item write touch memory only; the setting the caller
    // had is restored, and the one Changed call then writes the file if it was on.
    const bool autoFlush = FAutoFlush;
    FAutoFlush = false;
    // The old section goes first, so items beyond the new count do not stay behind.
    EraseSection(section);
    WriteInteger(section + QStringLiteral("\\Count"), static_cast<int>(items.size()));
    for (int i = 0; i < items.size(); ++i)
        WriteString(section + QStringLiteral("\\Item") + QString::number(i), items.at(i));
    FAutoFlush = autoFlush;
    Changed();
}

void TSettingsStore::DeleteValue(const QString& path) {
    const QString sectionName = SectionOf(path);
    auto sit = std::find_if(FSections.begin(), FSections.end(),
                            [&](const Section& s) { return SameName(s.name, sectionName); });
    if (sit == FSections.end())
        return;
    const QString key = KeyOf(path);
    const auto before = sit->entries.size();
    // Every entry matching the key without regard to case is removed; Changed runs only if
    // something went.
    std::erase_if(sit->entries, [&](const Entry& e) { return SameName(e.key, key); });
    if (sit->entries.size() != before)
        Changed();
}

void TSettingsStore::EraseSection(const QString& section) {
    const auto before = FSections.size();
    std::erase_if(FSections, [&](const Section& s) { return SameName(s.name, section); });
    if (FSections.size() != before)
        Changed();
}

QStringList TSettingsStore::SectionNames() const {
    QStringList names;
    for (const Section& s : FSections)
        names << s.name;
    return names;
}

void TSettingsStore::Changed() {
    if (FAutoFlush)
        Flush();
}

// Each section is written, empty ones too, as a header, its entries in stored order and a blank
// line.
bool TSettingsStore::Flush() {
    QString text;
    for (const Section& s : FSections) {
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            text += e.key + QLatin1Char('=') + ValueToFile(e.value) + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    // QSaveFile writes a temporary file and puts it in place only on commit, so a failed write
    // leaves the old file as it was; the reason stays in FLastError.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        FLastError = file.errorString();
        return false;
    }
    FLastError.clear();
    return true;
}
