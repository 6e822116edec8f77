/*
 * Checks how the data module keeps its list of budget files: proposing an unused alias and file
 * name, reading and writing the list in the settings file at ini, looking entries up, marking the
 * default, dropping the open entry, and carrying out the host's answer in AskForDatabase. Every
 * test gets its Tdm from MakeDm, and where a test makes a second one, state passes to it only
 * through the settings file and the files on disk. Settings are written through a TSettingsStore
 * in a block of its own, which ends that store before a data module reads the same file.
 */
#include "store_fixture.h"

#include <QFileInfo>

using namespace storetest;

TEST_F(StoreTest, NewAliasIsNeverOneInUse) {
    // Each pair holds the listed aliases and the expected proposal, the first of "My Finances",
    // "My Finances 2", "My Finances 3" and so on that no listed alias matches without regard to
    // case; for example {"My Finances 2", "My Finances"} rules out the bare name and 2, so 3 comes
    // out, while "Other" blocks nothing.
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{}, QStringLiteral("My Finances")},
        {{QStringLiteral("My Finances")}, QStringLiteral("My Finances 2")},
        // Whatever the order of the list, the proposal is free.
        {{QStringLiteral("My Finances 2"), QStringLiteral("My Finances")}, QStringLiteral("My Finances 3")},
        {{QStringLiteral("My Finances"), QStringLiteral("My Finances 2")}, QStringLiteral("My Finances 3")},
        {{QStringLiteral("My Finances 3"), QStringLiteral("My Finances"), QStringLiteral("My Finances 2")},
         QStringLiteral("My Finances 4")},
        // Aliases name sections of the settings file, which compare without regard to case.
        {{QStringLiteral("my finances")}, QStringLiteral("My Finances 2")},
        {{QStringLiteral("Other"), QStringLiteral("My Finances")}, QStringLiteral("My Finances 2")},
    };
    for (const auto& [aliases, expected] : cases) {
        // A fresh data module per case, so entries appended for one case are not in the list for
        // the next.
        auto dm = MakeDm();
        for (const QString& alias : aliases)
            dm->AppendBudgetFile(std::make_unique<TBudgetFile>(QStringLiteral("/x/") + alias, alias));
        // The joined list goes into the failure message so the failing case can be told apart.
        EXPECT_EQ(dm->GetNewBudgetAlias(), expected) << aliases.join(QLatin1Char('|')).toStdString();
    }
}

// An unlisted default met at start-up with "My Finances 2" and "My Finances" listed in that order
// got "My Finances 2" a second time, and the two files shared one backup history.
TEST_F(StoreTest, StartUpNeverRepeatsAnAliasAndARepeatedOneIsToldApart) {
    {
        TSettingsStore ini(this->ini);
        ini.WriteInteger(QStringLiteral("DBFiles\\Count"), 3);
        // The third alias equals the first apart from case and a trailing blank, so it counts as a
        // repeat of "My Finances 2".
        const QStringList aliases = {QStringLiteral("My Finances 2"), QStringLiteral("My Finances"),
                                     QStringLiteral("my finances 2 ")};
        for (int i = 0; i < 3; ++i) {
            const QString name = Path(QStringLiteral("l%1.qfdb").arg(i));
            MakeBudget(name, QString(), 1);
            ini.WriteString(QStringLiteral("BudgetFile\\%1\\FileName").arg(i), name);
            ini.WriteString(QStringLiteral("BudgetFile\\%1\\Alias").arg(i), aliases.at(i));
        }
        // The default stored under "DB" is a further file that no list entry names, so start-up
        // has to add an entry for it.
        MakeBudget(Path(QStringLiteral("dflt.qfdb")), QString(), 1);
        ini.WriteString(QStringLiteral("DB"), Path(QStringLiteral("dflt.qfdb")));
    }
    auto dm = MakeDm();
    ASSERT_TRUE(dm->DataModuleCreate());
    QStringList aliases;
    for (const auto& entry : dm->BudgetFiles())
        aliases << entry->Alias;
    // The listed entries keep their stored order; the repeat gets " 2" appended to its alias
    // exactly as stored, trailing blank included, and the default goes last as "My Finances 3"
    // because the bare name and 2 are taken.
    EXPECT_EQ(aliases, (QStringList{QStringLiteral("My Finances 2"), QStringLiteral("My Finances"),
                                    QStringLiteral("my finances 2 2"), QStringLiteral("My Finances 3")}));
    // The entry added for the default becomes the current one.
    EXPECT_EQ(dm->CurrentBudgetFile()->Alias, QStringLiteral("My Finances 3"));
    // The file dialog of the manager refuses an alias in use, in any case and with blanks around it.
    EXPECT_TRUE(dm->IsBudgetFileAliasExists(QStringLiteral(" MY FINANCES "), dm->CurrentBudgetFile()));
    // With the current entry left out of the comparison, its own alias is not counted as in use.
    EXPECT_FALSE(dm->IsBudgetFileAliasExists(QStringLiteral("My Finances 3"), dm->CurrentBudgetFile()));
}

TEST_F(StoreTest, NewFileNameSkipsTakenNumbers) {
    struct Case {
        QStringList present;
        bool grab;
        QString expected;
    };
    // Numbers are taken per base name whatever the extension: quillfen3.mdb blocks 3 as a .qfdb
    // would, and quillfen.mdb blocks the bare name. With grab true the bare name comes back
    // although quillfen.qfdb exists.
    const std::vector<Case> cases = {
        {{}, false, QStringLiteral("quillfen.qfdb")},
        {{QStringLiteral("quillfen.qfdb")}, false, QStringLiteral("quillfen2.qfdb")},
        {{QStringLiteral("quillfen.qfdb"), QStringLiteral("quillfen2.qfdb"), QStringLiteral("quillfen3.mdb")},
         false,
         QStringLiteral("quillfen4.qfdb")},
        {{QStringLiteral("quillfen.mdb")}, false, QStringLiteral("quillfen2.qfdb")},
        {{QStringLiteral("quillfen.qfdb")}, true, QStringLiteral("quillfen.qfdb")},
    };
    for (const Case& c : cases) {
        // The folder is emptied and made again for each case so files from an earlier case do not
        // take names.
        QDir(DataFolder()).removeRecursively();
        QDir().mkpath(DataFolder());
        for (const QString& f : c.present)
            WriteFile(DataFolder() + f, "x");
        auto dm = MakeDm();
        EXPECT_EQ(dm->GetNewBudgetFileName(c.grab), DataFolder() + c.expected)
            << c.present.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(StoreTest, ListIsReadAsStoredAndSurvivesGarbage) {
    struct Case {
        const char* title;
        QString count;
        QStringList fileNames; // stored [BudgetFile\i] FileName, "" = empty value
        QStringList expected;  // "file|alias"
    };
    // An empty FileName is dropped, yet later entries are still read and keep the alias of their
    // own index (A2). The count limits how many entries are read; a count that is not a number or
    // is negative gives an empty list, and a huge count gives only the entries actually stored.
    const std::vector<Case> cases = {
        {"empty_item_dropped",
         QStringLiteral("3"),
         {QStringLiteral("/a.qfdb"), QString(), QStringLiteral("/c.qfdb")},
         {QStringLiteral("/a.qfdb|A0"), QStringLiteral("/c.qfdb|A2")}},
        {"count_smaller_hides_rest",
         QStringLiteral("1"),
         {QStringLiteral("/a.qfdb"), QStringLiteral("/b.qfdb")},
         {QStringLiteral("/a.qfdb|A0")}},
        {"count_not_a_number", QStringLiteral("many"), {QStringLiteral("/a.qfdb")}, {}},
        {"count_negative", QStringLiteral("-4"), {QStringLiteral("/a.qfdb")}, {}},
        {"count_huge", QStringLiteral("2000000000"), {QStringLiteral("/a.qfdb")}, {QStringLiteral("/a.qfdb|A0")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QFile::remove(ini);
        {
            TSettingsStore store(ini);
            // The count is written as text so values that are not numbers can be stored.
            store.WriteString(QStringLiteral("DBFiles\\Count"), c.count);
            for (int i = 0; i < c.fileNames.size(); ++i) {
                store.WriteString(QStringLiteral("BudgetFile\\%1\\FileName").arg(i), c.fileNames[i]);
                store.WriteString(QStringLiteral("BudgetFile\\%1\\Alias").arg(i), QStringLiteral("A%1").arg(i));
            }
        }
        auto dm = MakeDm();
        // Loading reports success even for a garbage count; the damage shows only in the list.
        EXPECT_TRUE(dm->LoadBudgetFiles());
        QStringList got;
        for (const auto& B : dm->BudgetFiles())
            got << B->FileName + QLatin1Char('|') + B->Alias;
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(StoreTest, ListRoundTripsWithDefaultAliasAndUtf8Limit) {
    // In UTF-8 this name takes 614 bytes: 9 for "/home/ü/", 600 for the 300 two-byte "é", 5 for
    // ".qfdb".
    const QString longName = QStringLiteral("/home/ü/") + QString(300, QChar(u'é')) + QStringLiteral(".qfdb");
    {
        auto dm = MakeDm();
        dm->AppendBudgetFile(
            std::make_unique<TBudgetFile>(QStringLiteral("/b/Budget.qfdb"), QStringLiteral("Haushalt €")));
        dm->AppendBudgetFile(std::make_unique<TBudgetFile>(longName, QStringLiteral("Long")));
        EXPECT_TRUE(dm->SaveBudgetFiles());
    }
    {
        TSettingsStore store(ini);
        // Without a stored alias, loading names the entry "File" plus its index, "File0" here.
        store.DeleteValue(QStringLiteral("BudgetFile\\0\\Alias"));
    }
    auto dm = MakeDm();
    dm->LoadBudgetFiles();
    ASSERT_EQ(dm->BudgetFiles().size(), 2u);
    EXPECT_EQ(dm->BudgetFiles()[0]->Alias, QStringLiteral("File0"));
    EXPECT_EQ(dm->BudgetFiles()[0]->FileName, QStringLiteral("/b/Budget.qfdb"));
    // The stored name is cut to at most 254 bytes; the lower bound of 253 allows a two-byte
    // character that would straddle the limit to be left out whole, and the startsWith check shows
    // the cut keeps a prefix.
    const QByteArray stored = dm->BudgetFiles()[1]->FileName.toUtf8();
    EXPECT_LE(stored.size(), 254);
    EXPECT_GE(stored.size(), 253);
    EXPECT_TRUE(longName.startsWith(dm->BudgetFiles()[1]->FileName));
}

TEST_F(StoreTest, LookUpsSkipAndCompareWithCase) {
    auto dm = MakeDm();
    TBudgetFile* a =
        dm->AppendBudgetFile(std::make_unique<TBudgetFile>(QStringLiteral("/a.qfdb"), QStringLiteral("Home")));
    TBudgetFile* b =
        dm->AppendBudgetFile(std::make_unique<TBudgetFile>(QStringLiteral("/b.qfdb"), QStringLiteral("Work")));
    // The Get look-ups match exactly, case included, and give nullptr when the only match is the
    // entry passed as second argument; IsBudgetFileAliasExists ignores case instead.
    EXPECT_EQ(dm->GetBudgetFileByAlias(QStringLiteral("Home")), a);
    EXPECT_EQ(dm->GetBudgetFileByAlias(QStringLiteral("home")), nullptr);
    EXPECT_EQ(dm->GetBudgetFileByAlias(QStringLiteral("Home"), a), nullptr);
    EXPECT_EQ(dm->GetBudgetFileByFileName(QStringLiteral("/b.qfdb")), b);
    EXPECT_EQ(dm->GetBudgetFileByFileName(QStringLiteral("/B.qfdb")), nullptr);
    EXPECT_TRUE(dm->IsBudgetFileAliasExists(QStringLiteral("Work"), a));
    EXPECT_FALSE(dm->IsBudgetFileAliasExists(QStringLiteral("Work"), b));
    EXPECT_TRUE(dm->IsBudgetFileAliasExists(QStringLiteral("work"), a)) << "aliases in use ignore case";
    EXPECT_TRUE(dm->IsBudgetFileFileNameExists(QStringLiteral("/a.qfdb"), nullptr));

    EXPECT_EQ(dm->GetDefaultBudgetFileName(), QString());
    dm->SetDefaultBudgetFileName(b);
    EXPECT_TRUE(dm->IsBudgetFileDefault(b));
    EXPECT_FALSE(dm->IsBudgetFileDefault(a));
    // A new store over the same file sees "DB" at once, so setting the default writes it straight
    // to the settings file; nullptr removes the key.
    EXPECT_EQ(TSettingsStore(ini).ReadString(QStringLiteral("DB")), QStringLiteral("/b.qfdb"));
    dm->SetDefaultBudgetFileName(nullptr);
    EXPECT_FALSE(TSettingsStore(ini).ValueExists(QStringLiteral("DB")));
    EXPECT_FALSE(dm->IsBudgetFileDefault(nullptr));
}

TEST_F(StoreTest, RemovingTheOpenEntryClosesTheFile) {
    auto dm = MakeDm();
    TBudgetFile* B = UseFile(*dm, Path(QStringLiteral("r.qfdb")));
    dm->LoadDatabase();
    ASSERT_TRUE(dm->CheckConnection());
    // Removing the open entry clears the current entry and closes the connection, while the budget
    // file stays on disk.
    dm->RemoveBudgetFile(B);
    EXPECT_EQ(dm->CurrentBudgetFile(), nullptr);
    EXPECT_FALSE(dm->CheckConnection());
    EXPECT_TRUE(dm->BudgetFiles().empty());
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("r.qfdb"))));
}

TEST_F(StoreTest, ReloadingTheListKeepsTheCurrentEntry) {
    auto dm = MakeDm();
    TBudgetFile* B = UseFile(*dm, Path(QStringLiteral("k.qfdb")));
    dm->SaveBudgetFiles();
    // Loading rebuilds the list from the settings file; the current entry is then the reloaded one
    // with the same file name rather than a second copy.
    dm->LoadBudgetFiles();
    ASSERT_NE(dm->CurrentBudgetFile(), nullptr);
    EXPECT_EQ(dm->CurrentBudgetFile()->FileName, Path(QStringLiteral("k.qfdb")));
    EXPECT_EQ(dm->BudgetFiles().size(), 1u);
    (void)B;
}

TEST_F(StoreTest, AskForDatabaseCarriesOutTheChosenAction) {
    MakeBudget(Path(QStringLiteral("backup.qfdb")), QString(), 4);
    MakeBudget(Path(QStringLiteral("existing.qfdb")), QString(), 1);
    struct Case {
        int action;
        QString file;
        bool expected;
        bool fileAfter;
    };
    // Actions as the host returns them: 0 gives false and creates nothing, 1 creates the chosen
    // file, 2 opens it and fails when it is absent, 3 builds it from the backup path the host
    // hands back.
    const std::vector<Case> cases = {
        {0, QStringLiteral("cancel.qfdb"), false, false}, {1, QStringLiteral("created.qfdb"), true, true},
        {2, QStringLiteral("existing.qfdb"), true, true}, {2, QStringLiteral("absent.qfdb"), false, false},
        {3, QStringLiteral("restored.qfdb"), true, true},
    };
    auto dm = MakeDm();
    for (const Case& c : cases) {
        // Captured by reference, c is read when AskForDatabase calls the host, so each round
        // answers with its own case.
        host.askBudgetFile = [&](Tdm&, TBudgetFile& B, QString& backup, int) {
            B.FileName = Path(c.file);
            B.Alias = QStringLiteral("Alias");
            backup = Path(QStringLiteral("backup.qfdb"));
            return c.action;
        };
        TBudgetFile entry;
        // The second argument reaches the host, and the last check expects 2 recorded for each of
        // the five calls.
        EXPECT_EQ(dm->AskForDatabase(entry, 2), c.expected) << c.file.toStdString();
        EXPECT_EQ(QFile::exists(Path(c.file)), c.fileAfter) << c.file.toStdString();
    }
    // The restored file has the content of the backup made with 4.
    EXPECT_EQ(ReadContent(Path(QStringLiteral("restored.qfdb")), QString()), Expected(4));
    EXPECT_EQ(host.dialogTypes, (std::vector<int>{2, 2, 2, 2, 2}));
}
