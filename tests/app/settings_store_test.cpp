/*
 * Checks TSettingsStore against real ini files in a temporary folder. The tests cover how
 * backslash keys map to sections and names, how booleans, numbers, UTF-8 texts and lists are
 * stored, and how blanks and quotes around values are handled. Most tests write through one store
 * and read back through a second store on the same path, so each value must have reached the file.
 */
#include "app/settings_store.h"
#include "test_environment.h"

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Each call writes the same quillfen.ini and replaces the previous text, so the loop in the blanks
// test gets a fresh file for every case.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& text) {
    const QString name = dir.filePath(QStringLiteral("quillfen.ini"));
    QFile f(name);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return name;
}

QByteArray ReadFile(const QString& name) {
    QFile f(name);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(SettingsStore, PathsSplitAtTheLastBackslashAndDefaultToDM) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("s.ini"));
    {
        // The store lives only in this block, so it is gone before the file is read back.
        TSettingsStore s(name);
        s.WriteInteger(QStringLiteral("launches"), 4);
        s.WriteString(QStringLiteral("Backup\\HistoryList\\My Finances\\Count"), QStringLiteral("2"));
        s.WriteBoolean(QStringLiteral("Backup\\Enabled"), true);
    }
    const QByteArray text = ReadFile(name); // written through, no explicit flush
    // launches has no backslash and lands in the default DM section. The long key splits at its
    // last backslash into the section Backup\HistoryList\My Finances and the name Count. A true
    // boolean is stored as TRUE.
    EXPECT_TRUE(text.contains("[DM]\nlaunches=4\n"));
    EXPECT_TRUE(text.contains("[Backup\\HistoryList\\My Finances]\nCount=2\n"));
    EXPECT_TRUE(text.contains("[Backup]\nEnabled=TRUE\n"));

    TSettingsStore again(name);
    EXPECT_EQ(again.ReadInteger(QStringLiteral("LAUNCHES")), 4); // names match without case
    // Naming the dm section explicitly reaches the same value as the bare name.
    EXPECT_EQ(again.ReadInteger(QStringLiteral("dm\\launches")), 4);
}

TEST(SettingsStore, BooleanSpellingsAndGarbageFallBackToDefaults) {
    QTemporaryDir dir;
    const QString name = WriteFile(dir, "[DM]\na=TRUE\nb=yes\nc=Y\nd=false\ne=NO\nf=n\ng=maybe\n"
                                        "launches=lots\nnot a setting line\n=novalue\n[broken\nh=1\n");
    TSettingsStore s(name);
    const struct {
        const char* key;
        bool def;
        bool expected;
    } cases[] = {{"a", false, true}, {"b", false, true},  {"c", false, true},
                 {"d", true, false}, {"e", true, false},  {"f", true, false},
                 {"g", true, true},  {"g", false, false}, {"missing", true, true}};
    // g=maybe matches no boolean spelling, so it returns whatever default is passed, true or
    // false. A missing key also returns its default.
    for (const auto& c : cases)
        EXPECT_EQ(s.ReadBoolean(QString::fromLatin1(c.key), c.def), c.expected) << c.key;
    // lots is not a number, so the default 0 comes back.
    EXPECT_EQ(s.ReadInteger(QStringLiteral("launches"), 0), 0);
}

TEST(SettingsStore, ValuesAreUtf8AndLimitedTextsAreCutAtACharacterBoundary) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("s.ini"));
    QString longName = QStringLiteral("/home/jürgen/");
    // The folder part takes 14 bytes and each € takes three, so the loop stops at 96 euro signs
    // and 302 bytes. That is well above the size the test allows back.
    while (longName.toUtf8().size() < 300)
        longName += QStringLiteral("€");
    {
        TSettingsStore s(name);
        s.WriteUtf8Limited(QStringLiteral("BudgetFile\\0\\FileName"), longName);
        s.WriteString(QStringLiteral("BudgetFile\\0\\Alias"), QStringLiteral("Ménage\nsecond line"));
    }
    TSettingsStore s(name);
    const QString back = s.ReadUtf8Limited(QStringLiteral("BudgetFile\\0\\FileName"));
    // Cutting on a character boundary can stop a little short of the limit, so the test checks a
    // band of sizes rather than one value. startsWith shows that no character was split or
    // changed.
    EXPECT_LE(back.toUtf8().size(), 254);
    EXPECT_GT(back.toUtf8().size(), 250);
    EXPECT_TRUE(longName.startsWith(back));
    // The newline written inside the alias comes back as a blank.
    EXPECT_EQ(s.ReadString(QStringLiteral("BudgetFile\\0\\Alias")), QStringLiteral("Ménage second line"));
}

TEST(SettingsStore, ListsUseCountAndItems) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("s.ini"));
    TSettingsStore s(name);
    s.WriteList(QStringLiteral("Backup\\HistoryList\\A"),
                {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    s.WriteList(QStringLiteral("Backup\\HistoryList\\A"), {QStringLiteral("two"), QStringLiteral("three")});
    TSettingsStore again(name);
    EXPECT_EQ(again.ReadList(QStringLiteral("Backup\\HistoryList\\A")),
              QStringList({QStringLiteral("two"), QStringLiteral("three")}));
    // Item2 held the third item of the first list. Rewriting the key with two items must remove it
    // rather than leave it behind the new count.
    EXPECT_FALSE(again.ValueExists(QStringLiteral("Backup\\HistoryList\\A\\Item2")));
}

TEST(SettingsStore, DeletedValueIsGoneAndUnwritableFileIsReported) {
    QTemporaryDir dir;
    TSettingsStore s(dir.filePath(QStringLiteral("s.ini")));
    s.WriteString(QStringLiteral("DB"), QStringLiteral("/x.qfdb"));
    s.DeleteValue(QStringLiteral("DB"));
    // A second store on the same path shows that the deletion reached the file.
    EXPECT_FALSE(TSettingsStore(dir.filePath(QStringLiteral("s.ini"))).ValueExists(QStringLiteral("DB")));

    // With the folder made read-only, the store cannot create the subfolder other, so flushing
    // must fail and give a reason.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TSettingsStore blocked(dir.filePath(QStringLiteral("other/s.ini")));
    if (getuid() != 0) { // root writes anywhere
        EXPECT_FALSE(blocked.Flush());
        EXPECT_FALSE(blocked.LastError().isEmpty());
    }
    // Write permission is given back so that the temporary folder can be removed.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Blanks around "=" are not part of a key or a value ("DB = /path/mine.qfdb" named a file with a
// leading blank, which then opened as a new empty budget); quotes keep blanks a value really has.
TEST(SettingsStore, BlanksAroundKeysAndValuesAreNotPartOfThem) {
    const struct {
        QByteArray line;
        QString key;
        QString value;
    } cases[] = {
        {"DB = /path/mine.qfdb", QStringLiteral("DB"), QStringLiteral("/path/mine.qfdb")},
        {"  launches\t=\t7  ", QStringLiteral("launches"), QStringLiteral("7")},
        {"language=en", QStringLiteral("language"), QStringLiteral("en")},
        {"x = \" kept blanks \"", QStringLiteral("x"), QStringLiteral(" kept blanks ")},
        {"y = 'single'", QStringLiteral("y"), QStringLiteral("single")},
        {"z = a \"quoted\" word", QStringLiteral("z"), QStringLiteral("a \"quoted\" word")},
        {"empty =   ", QStringLiteral("empty"), QString()},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString name = WriteFile(dir, "[DM]\n" + c.line + "\n");
        TSettingsStore store(name);
        EXPECT_TRUE(store.ValueExists(c.key)) << c.line.constData();
        // A non-empty default is passed so the test can show that an empty value still exists and
        // reads as empty, not as the default.
        EXPECT_EQ(store.ReadString(c.key, QStringLiteral("default")), c.value) << c.line.constData();
    }
    // Written and read back, a value keeps what it is.
    const QString name = dir.filePath(QStringLiteral("round.ini"));
    for (const QString& value : {QStringLiteral(" leading"), QStringLiteral("trailing "), QStringLiteral("\"quoted\""),
                                 QStringLiteral("plain value"), QString()}) {
        // Each round writes with one store and reads with another. Leading or trailing blanks and
        // quote marks must therefore survive the reader's trimming and unquoting.
        TSettingsStore(name).WriteString(QStringLiteral("v"), value);
        EXPECT_EQ(TSettingsStore(name).ReadString(QStringLiteral("v")), value) << value.toStdString();
    }
}
