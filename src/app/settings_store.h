#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The per-user settings file: an INI text file in UTF-8.
//
// A setting is addressed by a path; the part before the last backslash is the section, the rest the
// key, and a path without a backslash lies in section [DM]. Booleans are written TRUE/FALSE and read
// from TRUE/YES/Y and FALSE/NO/N. Section and key names match without regard to case, as in the
// INI files the program has always written. Every change reaches the disk at once, through a
// temporary file renamed over the old one, so a killed process never leaves half a settings file.
class TSettingsStore {
public:
    static inline const QString kDefaultSection = QStringLiteral("DM");

    explicit TSettingsStore(QString fileName);

    const QString& FileName() const { return FFileName; }

    bool ValueExists(const QString& path) const;
    QString ReadString(const QString& path, const QString& def = QString()) const;
    int ReadInteger(const QString& path, int def = 0) const;
    bool ReadBoolean(const QString& path, bool def = false) const;

    void WriteString(const QString& path, const QString& value);
    void WriteInteger(const QString& path, int value);
    void WriteBoolean(const QString& path, bool value);

    // Some texts of the settings file are limited to 254 bytes of UTF-8;
    // the value is cut at a character boundary so that it reads back as valid text.
    QString ReadUtf8Limited(const QString& path, const QString& def = QString()) const;
    void WriteUtf8Limited(const QString& path, const QString& value);
    static QString CutToUtf8Bytes(const QString& value, int maxBytes);

    // A list is a "Count" key plus "Item0", "Item1", ... in its own section.
    QStringList ReadList(const QString& section) const;
    void WriteList(const QString& section, const QStringList& items);

    void DeleteValue(const QString& path);
    void EraseSection(const QString& section);
    QStringList SectionNames() const;

    // Writes the file now; false when it could not be written (the reason is in LastError()).
    bool Flush();
    const QString& LastError() const { return FLastError; }

    // Write-through can be paused for a batch of changes that belong together.
    void SetAutoFlush(bool autoFlush) { FAutoFlush = autoFlush; }

    static QString SectionOf(const QString& path);
    static QString KeyOf(const QString& path);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };

    void Load();
    void Changed();
    const Section* FindSection(const QString& name) const;
    Section& SectionFor(const QString& name);
    const Entry* FindEntry(const QString& path) const;

    QString FFileName;
    std::vector<Section> FSections;
    bool FAutoFlush = true;
    QString FLastError;
};
