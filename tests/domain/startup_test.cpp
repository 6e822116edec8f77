#include "store_fixture.h"

#include <QFileInfo>

using namespace storetest;

namespace {

// The period table as the start-up concern sees it.
class FakeCursor : public ITransactionCursor {
public:
    bool IsOpen() const override { return open; }
    bool IsEof() const override { return eof; }
    qint64 CurrentId() const override { return current; }
    bool LocateId(qint64 tid) override {
        located << QStringLiteral("id %1").arg(tid);
        const bool found = ids.contains(tid);
        if (found) {
            current = tid;
            eof = false;
        }
        return found;
    }
    bool LocateDate(const QDate& date) override {
        located << QStringLiteral("date ") + date.toString(Qt::ISODate);
        return dates.contains(date);
    }
    void Last() override {
        located << QStringLiteral("last");
        eof = true;
    }
    void DisableControls() override { ++disabled; }
    void EnableControls() override {
        --disabled;
        if (failOnResume)
            throw store::DbError(store::DbError::Kind::Busy, 5, QStringLiteral("database is locked"));
    }

    bool open = true;
    bool eof = false;
    qint64 current = 0;
    QList<qint64> ids;
    QList<QDate> dates;
    QStringList located;
    int disabled = 0;
    bool failOnResume = false; // resuming the display runs views' slots, which may read and fail
};

} // namespace

TEST_F(StoreTest, FirstRunCreatesDataFolderBudgetFileAndSettings) {
    QFile::remove(GetConfigFolder() + QStringLiteral("quillfen.ini"));
    {
        // No settings file given: it lives in the per-user config folder.
        Tdm dm(&host);
        EXPECT_EQ(dm.Storage()->FileName(), GetConfigFolder() + QStringLiteral("quillfen.ini"));
        ASSERT_TRUE(dm.DataModuleCreate());
        EXPECT_EQ(dm.LaunchCounter(), 1);
        ASSERT_NE(dm.CurrentBudgetFile(), nullptr);
        EXPECT_EQ(dm.CurrentBudgetFile()->FileName, DataFolder() + QStringLiteral("quillfen.qfdb"));
        EXPECT_EQ(dm.CurrentBudgetFile()->Alias, QStringLiteral("My Finances"));
        EXPECT_TRUE(dm.IsBudgetFileDefault(dm.CurrentBudgetFile()));
        ASSERT_TRUE(dm.CheckConnection());
        QStringList tables = dm.Connection().TableNames();
        tables.sort();
        EXPECT_EQ(tables.join(QLatin1Char(',')),
                  QStringLiteral("categories,catimle,import_batches,schedule,transactions"));
        dm.DataModuleDestroy();
    }
    TSettingsStore ini(GetConfigFolder() + QStringLiteral("quillfen.ini"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("launches")), 1);
    EXPECT_EQ(ini.ReadString(QStringLiteral("DB")), DataFolder() + QStringLiteral("quillfen.qfdb"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("DBFiles\\Count")), 1);
    EXPECT_EQ(ini.ReadString(QStringLiteral("BudgetFile\\0\\Alias")), QStringLiteral("My Finances"));
    EXPECT_TRUE(host.prompt.messages.isEmpty());
    QFile::remove(GetConfigFolder() + QStringLiteral("quillfen.ini"));
}

struct StartCase {
    const char* title;
    int listed;         // entries in the stored list (files a0..an that exist)
    bool defaultExists; // "DB" names an existing file that is not in the list
    bool defaultMissing;
    int chooseIndex; // what the manager returns: an entry index, or -1 for none
    // expected
    bool loaded;
    int managerShown;
    int listSize;
    QString fileName; // "" = the new file in the data folder, "dflt" = the default, "aN" = entry N
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.title;
}

class StartUp : public StoreTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUp, ChoosesTheBudgetFile) {
    const StartCase& c = GetParam();
    {
        TSettingsStore ini(this->ini);
        ini.WriteInteger(QStringLiteral("DBFiles\\Count"), c.listed);
        for (int i = 0; i < c.listed; ++i) {
            const QString name = Path(QStringLiteral("a%1.qfdb").arg(i));
            MakeBudget(name, QString(), 1);
            ini.WriteString(QStringLiteral("BudgetFile\\%1\\FileName").arg(i), name);
            ini.WriteString(QStringLiteral("BudgetFile\\%1\\Alias").arg(i), QStringLiteral("Alias %1").arg(i));
        }
        if (c.defaultExists) {
            MakeBudget(Path(QStringLiteral("dflt.qfdb")), QString(), 1);
            ini.WriteString(QStringLiteral("DB"), Path(QStringLiteral("dflt.qfdb")));
        }
        if (c.defaultMissing)
            ini.WriteString(QStringLiteral("DB"), Path(QStringLiteral("gone.qfdb")));
    }
    host.chooseBudgetFile = [&](Tdm& dm, TBudgetFile* current) -> TBudgetFile* {
        EXPECT_EQ(current, nullptr);
        return c.chooseIndex >= 0 ? dm.BudgetFiles()[static_cast<size_t>(c.chooseIndex)].get() : nullptr;
    };
    auto dm = MakeDm();
    EXPECT_EQ(dm->DataModuleCreate(), c.loaded);
    EXPECT_EQ(host.managerShown, c.managerShown);
    EXPECT_EQ(static_cast<int>(dm->BudgetFiles().size()), c.listSize);
    if (!c.loaded) {
        EXPECT_EQ(dm->CurrentBudgetFile(), nullptr);
        return;
    }
    ASSERT_NE(dm->CurrentBudgetFile(), nullptr);
    const QString fileName = c.fileName.isEmpty() ? DataFolder() + QStringLiteral("quillfen.qfdb")
                                                  : Path(c.fileName + QStringLiteral(".qfdb"));
    EXPECT_EQ(dm->CurrentBudgetFile()->FileName, fileName);
    EXPECT_TRUE(dm->CheckConnection());
    // The list is saved with the new entry.
    TSettingsStore ini(this->ini);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("DBFiles\\Count")), c.listSize);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUp,
    ::testing::Values(
        // A missing default with one entry: a new entry for the data-folder file; the old one stays.
        StartCase{"missing_default_one_entry", 1, false, true, -1, true, 0, 2, ""},
        // A missing default with three entries: the manager; closing it ends the start.
        StartCase{"missing_default_three_entries_closed", 3, false, true, -1, false, 1, 3, ""},
        StartCase{"three_entries_one_chosen", 3, false, false, 1, true, 1, 3, "a1"},
        // An existing default that is not listed is added under a new alias and opened.
        StartCase{"unlisted_default", 1, true, false, -1, true, 0, 2, "dflt"},
        // No default and one entry: the data-folder file is still added and made the default.
        StartCase{"no_default_one_entry", 1, false, false, -1, true, 0, 2, ""}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.title); });

TEST_F(StoreTest, UnlistedDefaultGetsANewAlias) {
    MakeBudget(Path(QStringLiteral("mine.qfdb")), QString(), 1);
    {
        TSettingsStore ini(this->ini);
        ini.WriteString(QStringLiteral("DB"), Path(QStringLiteral("mine.qfdb")));
    }
    auto dm = MakeDm();
    ASSERT_TRUE(dm->DataModuleCreate());
    EXPECT_EQ(dm->CurrentBudgetFile()->Alias, QStringLiteral("My Finances"));
}

TEST_F(StoreTest, LaunchCountGrowsAndIsWrittenAtTheEnd) {
    {
        TSettingsStore ini(this->ini);
        ini.WriteString(QStringLiteral("launches"), QStringLiteral("not a number"));
    }
    for (int expected : {1, 2, 3}) {
        auto dm = MakeDm();
        dm->DataModuleCreate();
        EXPECT_EQ(dm->LaunchCounter(), expected);
        dm->DataModuleDestroy();
    }
    EXPECT_EQ(TSettingsStore(ini).ReadInteger(QStringLiteral("launches")), 3);
}

TEST_F(StoreTest, CurrentTransactionIsRememberedPerAlias) {
    auto dm = MakeDm();
    UseFile(*dm, Path(QStringLiteral("b.qfdb")));
    dm->LoadDatabase();
    FakeCursor cursor;
    dm->SetTransactionCursor(&cursor);
    const QString key = QStringLiteral("Test_LastTransaction");

    struct Case {
        bool open;
        bool eof;
        qint64 current;
        int stored; // expected value after SaveCurrentTransactionId
    };
    const std::vector<Case> cases = {
        {true, false, 7, 7}, {true, true, 9, 7}, {false, false, 9, 7}, {true, false, 0, 7}, {true, false, 12, 12}};
    for (const Case& c : cases) {
        cursor.open = c.open;
        cursor.eof = c.eof;
        cursor.current = c.current;
        dm->SaveCurrentTransactionId();
        EXPECT_EQ(dm->Storage()->ReadInteger(key), c.stored);
    }
    dm->DBConnectionClose();
    cursor.current = 99;
    dm->SaveCurrentTransactionId();
    EXPECT_EQ(dm->Storage()->ReadInteger(key), 12) << "nothing is written without an open file";
}

// Loading the period for the first time used to put the period table's cursor in place of one
// installed before it.
TEST_F(StoreTest, AnInstalledCursorStaysInPlaceWhenThePeriodIsLoaded) {
    auto dm = MakeDm();
    UseFile(*dm, Path(QStringLiteral("c.qfdb")));
    dm->LoadDatabase();
    FakeCursor cursor;
    cursor.open = true;
    cursor.eof = false;
    cursor.current = 5;
    dm->SetTransactionCursor(&cursor);
    dm->RefreshTransactions(0);
    dm->SaveCurrentTransactionId();
    EXPECT_EQ(dm->Storage()->ReadInteger(QStringLiteral("Test_LastTransaction")), 5);
}

// Resuming the display after the cursor moved is not left to a destructor: an error of the views it
// runs reaches the caller (a destructor would have ended the program).
TEST_F(StoreTest, AnErrorWhileTheDisplayResumesReachesTheCaller) {
    auto dm = MakeDm();
    UseFile(*dm, Path(QStringLiteral("resume.qfdb")));
    dm->LoadDatabase();
    FakeCursor cursor;
    cursor.ids = {1};
    cursor.failOnResume = true;
    dm->Storage()->WriteInteger(QStringLiteral("Test_LastTransaction"), 1);
    dm->SetTransactionCursor(&cursor);
    EXPECT_THROW(dm->RestoreLastTransactionId([](QDate) {}), store::DbError);
    EXPECT_EQ(cursor.disabled, 0);
    EXPECT_EQ(cursor.current, 1);
}

struct RestoreCase {
    const char* title;
    int stored;
    QList<qint64> ids;
    bool todayInPeriod;
    int rowsInFile; // transactions in the file (the latest on 2023-01-01 + rows)
    QStringList located;
    bool calledBack;
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.title;
}

class RestoreTransaction : public StoreTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTransaction, SelectsTheRememberedRowOrMovesThePeriod) {
    const RestoreCase& c = GetParam();
    auto dm = MakeDm();
    UseFile(*dm, Path(QStringLiteral("r.qfdb")), QString(), c.rowsInFile);
    dm->LoadDatabase();
    dm->Storage()->WriteInteger(QStringLiteral("Test_LastTransaction"), c.stored);
    FakeCursor cursor;
    cursor.ids = c.ids;
    if (c.todayInPeriod)
        cursor.dates << QDate::currentDate();
    dm->SetTransactionCursor(&cursor);

    QList<QDate> calls;
    dm->RestoreLastTransactionId([&](QDate d) { calls << d; });
    QStringList expected = c.located;
    expected.replaceInStrings(QStringLiteral("today"), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(cursor.located, expected);
    EXPECT_EQ(calls.size(), c.calledBack ? 1 : 0);
    if (c.calledBack) {
        EXPECT_EQ(calls.first(), QDate(2023, 1, 1).addDays(c.rowsInFile));
    }
    EXPECT_EQ(cursor.disabled, 0) << "display updates are resumed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreTransaction,
    ::testing::Values(
        RestoreCase{"remembered_row", 5, {5}, false, 3, {QStringLiteral("id 5")}, false},
        RestoreCase{"today", 5, {}, true, 3, {QStringLiteral("id 5"), QStringLiteral("date today")}, false},
        RestoreCase{"nothing_stored", 0, {}, true, 3, {QStringLiteral("date today")}, false},
        RestoreCase{"empty_period",
                    5,
                    {},
                    false,
                    3,
                    {QStringLiteral("id 5"), QStringLiteral("date today"), QStringLiteral("last"),
                     QStringLiteral("date 2023-01-04")},
                    true},
        // An empty file has no latest date: nothing is called back.
        RestoreCase{"empty_file", 0, {}, false, 0, {QStringLiteral("date today"), QStringLiteral("last")}, false}),
    [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.title); });

// The data module's texts follow the language: the saved language is set at start from a language
// file in the user's data folder (the settings file's), a number the language lacks shows English,
// and the schedule kinds' names come from the texts.
TEST_F(StoreTest, SavedLanguageIsSetAtStartAndTheDataModuleIsTranslated) {
    const QString before = Translator().Language();
    WriteFile(QFileInfo(ini).dir().filePath(QStringLiteral("de.lng")),
              "[TDM]\n30001=Neu hinzufügen...\n30003=Datum\n30028=Monatlich\n");
    {
        auto dm = MakeDm();
        dm->Storage()->WriteString(QStringLiteral("language"), QStringLiteral("de"));
        dm->ApplySavedLanguage();
        EXPECT_EQ(Translator().Language(), QStringLiteral("de"));
        EXPECT_EQ(dm->Texts().AddNew, QStringLiteral("Neu hinzufügen..."));
        EXPECT_EQ(dm->Texts().ScheduleTypeNames[7], QStringLiteral("Monatlich"));
        EXPECT_EQ(dm->Texts().Unknown, QStringLiteral("Unknown")); // not in the file: English
        // The column titles of the data sets made before the change follow it.
        const auto title = [&](Tdm& d) {
            TMemoryTable* t = d.tmTransactions();
            for (int i = 0; i < t->FieldCount(); ++i)
                if (t->Field(i).Name == QStringLiteral("tdate"))
                    return t->headerData(i, Qt::Horizontal).toString();
            return QString();
        };
        EXPECT_EQ(title(*dm), QStringLiteral("Datum"));
        // A second data module made now takes the language at once.
        auto second = MakeDm();
        EXPECT_EQ(second->Texts().AddNew, QStringLiteral("Neu hinzufügen..."));
        Translator().SetLanguage(QStringLiteral("default"));
        EXPECT_EQ(dm->Texts().AddNew, QStringLiteral("Add new..."));
        EXPECT_EQ(title(*dm), QStringLiteral("Date"));
    }
    // A saved language without any translation changes nothing.
    {
        auto dm = MakeDm();
        dm->Storage()->WriteString(QStringLiteral("language"), QStringLiteral("xx"));
        dm->ApplySavedLanguage();
        EXPECT_EQ(Translator().Language(), QStringLiteral("default"));
    }
    Translator().SetLanguage(before);
}

// A budget file named on the command line is the one opened, not the default: an entry that leads to
// the same file is used (by whatever path it was listed), else the file is added to the list under a
// new alias as the manager's "Add" does. The default file stays the default.
struct RequestedCase {
    const char* title;
    bool listed;         // the requested file is in the list already
    bool listedViaLink;  // ... under another path (a symbolic link to it)
    const char* request; // file name in the test folder; "" = none
    // expected
    const char* opened; // file name opened
    int listSize;
};

void PrintTo(const RequestedCase& c, std::ostream* os) {
    *os << c.title;
}

class RequestedBudgetFile : public StoreTest, public ::testing::WithParamInterface<RequestedCase> {};

TEST_P(RequestedBudgetFile, IsOpenedInsteadOfTheDefault) {
    const RequestedCase& c = GetParam();
    MakeBudget(Path(QStringLiteral("dflt.qfdb")), QString(), 1);
    MakeBudget(Path(QStringLiteral("other.qfdb")), QString(), 3);
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("other.qfdb")), Path(QStringLiteral("link.qfdb"))));
    {
        TSettingsStore ini(this->ini);
        ini.WriteString(QStringLiteral("DB"), Path(QStringLiteral("dflt.qfdb")));
        int count = 0;
        ini.WriteString(QStringLiteral("BudgetFile\\0\\FileName"), Path(QStringLiteral("dflt.qfdb")));
        ini.WriteString(QStringLiteral("BudgetFile\\0\\Alias"), QStringLiteral("Home"));
        ++count;
        if (c.listed) {
            ini.WriteString(QStringLiteral("BudgetFile\\1\\FileName"),
                            Path(QLatin1String(c.listedViaLink ? "link.qfdb" : "other.qfdb")));
            ini.WriteString(QStringLiteral("BudgetFile\\1\\Alias"), QStringLiteral("Club"));
            ++count;
        }
        ini.WriteInteger(QStringLiteral("DBFiles\\Count"), count);
    }
    auto dm = MakeDm();
    if (*c.request)
        dm->RequestBudgetFile(Path(QLatin1String(c.request)));
    ASSERT_TRUE(dm->DataModuleCreate());
    ASSERT_TRUE(dm->CheckConnection());
    EXPECT_EQ(QFileInfo(dm->GetDBFileName()).canonicalFilePath(),
              QFileInfo(Path(QLatin1String(c.opened))).canonicalFilePath());
    EXPECT_EQ(static_cast<int>(dm->BudgetFiles().size()), c.listSize);
    EXPECT_EQ(host.managerShown, 0);
    TSettingsStore ini(this->ini);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("DBFiles\\Count")), c.listSize);
    EXPECT_EQ(ini.ReadString(QStringLiteral("DB")), Path(QStringLiteral("dflt.qfdb")));
    if (c.listed)
        EXPECT_EQ(dm->CurrentBudgetFile()->Alias, QStringLiteral("Club"));
    else if (QLatin1String(c.opened) == QLatin1String("other.qfdb"))
        EXPECT_EQ(dm->CurrentBudgetFile()->Alias, QStringLiteral("My Finances"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestedBudgetFile,
    ::testing::Values(RequestedCase{"unlisted_is_added", false, false, "other.qfdb", "other.qfdb", 2},
                      RequestedCase{"listed_is_used", true, false, "other.qfdb", "other.qfdb", 2},
                      RequestedCase{"listed_by_another_path_is_used", true, true, "other.qfdb", "other.qfdb", 2},
                      RequestedCase{"missing_file_opens_the_default", false, false, "gone.qfdb", "dflt.qfdb", 1},
                      RequestedCase{"none_opens_the_default", false, false, "", "dflt.qfdb", 1}),
    [](const ::testing::TestParamInfo<RequestedCase>& info) { return std::string(info.param.title); });

TEST(BudgetFileName, IsKnownByItsExtension) {
    const struct {
        const char* name;
        bool budget;
    } cases[] = {{"a.qfdb", true}, {"b.QFDB", true}, {"old.mdb", true},
                 {"s.ofx", false}, {"qfdb", false},  {"x.qfdb.csv", false}};
    for (const auto& c : cases)
        EXPECT_EQ(Tdm::IsBudgetFileName(QLatin1String(c.name)), c.budget) << c.name;
}

TEST_F(StoreTest, ARequestedBudgetFileBecomesTheDefaultWhereNoneIsSet) {
    MakeBudget(Path(QStringLiteral("first.qfdb")), QString(), 2);
    {
        auto dm = MakeDm();
        dm->RequestBudgetFile(Path(QStringLiteral("first.qfdb")));
        ASSERT_TRUE(dm->DataModuleCreate());
        EXPECT_EQ(dm->GetDBFileName(), Path(QStringLiteral("first.qfdb")));
        dm->DataModuleDestroy();
    }
    // The next start without a file named opens it again, and no new file is made.
    auto dm = MakeDm();
    ASSERT_TRUE(dm->DataModuleCreate());
    EXPECT_EQ(dm->GetDBFileName(), Path(QStringLiteral("first.qfdb")));
    EXPECT_EQ(static_cast<int>(dm->BudgetFiles().size()), 1);
    EXPECT_FALSE(QFileInfo::exists(DataFolder() + QStringLiteral("quillfen.qfdb")));
}
