/*
 * Tests how the data module opens, refuses and re-protects budget files, covering password
 * prompts, damaged or foreign files, locks, missing files, password changes, switching files,
 * creating files and failed upgrades. Most tests build a file on disk through fixture helpers and
 * point a fresh data module from MakeDm at it. They then call LoadDatabase or InitData and read
 * CheckConnection along with the fixture host's record of password prompts and shown messages. The
 * host belongs to the fixture, so table-driven loops reset the parts they check before each case.
 * Hash taken before and after proves that a file's bytes were not changed.
 */
#include "store_fixture.h"

#include <QFileInfo>

using namespace storetest;

// Each case queues the answers the host gives to the password prompt, in order, and states whether
// the file opens and how many times the prompt appears. An empty queue acts as a cancel:
// "cancelled" is asked once and fails. In "wrong_twice_then_cancel", "wrong" and the empty string
// are both rejected and the third prompt finds the queue empty, so it is asked 3 times.
TEST_F(StoreTest, ProtectedFileAsksUntilTheRightPassword) {
    struct Case {
        const char* title;
        std::deque<QString> answers;
        bool opens;
        int asked;
    };
    const std::vector<Case> cases = {
        {"right_at_once", {QStringLiteral("pässword")}, true, 1},
        {"wrong_twice_then_cancel", {QStringLiteral("wrong"), QStringLiteral("")}, false, 3},
        {"wrong_then_right_2", {QStringLiteral("wrong"), QStringLiteral("pässword")}, true, 2},
        {"cancelled", {}, false, 1},
    };
    // Numbers the files p0, p1 and so on, so each case starts from a file no earlier case has
    // touched.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        auto dm = MakeDm();
        // Protects the new file with a password that holds a non-ASCII character, so the prompt's
        // answer must match it exactly to open.
        UseFile(*dm, Path(QStringLiteral("p%1.qfdb").arg(n++)), QStringLiteral("pässword"));
        // The host outlives each iteration, so its queue, counter and messages are reset here;
        // otherwise counts from the previous case would add up.
        host.passwords = c.answers;
        host.passwordAsked = 0;
        host.prompt.messages.clear();
        dm->LoadDatabase();
        EXPECT_EQ(dm->CheckConnection(), c.opens);
        EXPECT_EQ(host.passwordAsked, c.asked);
        // IsPasswordFailed is expected to mirror the outcome, set only when no answer opened the
        // file.
        EXPECT_EQ(dm->IsPasswordFailed(), !c.opens);
        EXPECT_TRUE(host.prompt.messages.isEmpty()) << "a wrong or cancelled password shows no message";
        if (c.opens) {
            // The password stays for the next open of the same file.
            dm->DBConnectionClose();
            // The second load happens on the same data module and must not raise the prompt count,
            // so the accepted password is kept after DBConnectionClose.
            dm->LoadDatabase();
            EXPECT_TRUE(dm->CheckConnection());
            EXPECT_EQ(host.passwordAsked, c.asked);
        }
    }
}

// Each case writes a file that cannot be opened as a budget, then checks three things: exactly one
// message, no password prompt, and identical bytes once the data module is gone.
TEST_F(StoreTest, BadFilesAreReportedOnceAndNeverChanged) {
    struct Case {
        const char* title;
        std::function<void(const QString&)> make;
    };
    const std::vector<Case> cases = {
        {"text_file",
         [](const QString& f) { WriteFile(f, QByteArray("Date,Amount\n2024-01-01,12.50\n").repeated(40)); }},
        {"empty_file", [](const QString& f) { WriteFile(f, QByteArray()); }},
        {"truncated",
         [](const QString& f) {
             // A budget with 2000 rows is cut to half its size, so its header is intact but its
             // pages are not.
             MakeBudget(f, QString(), 2000);
             QFile file(f);
             ASSERT_TRUE(file.resize(file.size() / 2));
         }},
        // A damaged plain file is not taken for a protected one: no password is asked for.
        {"zeroed_header",
         [](const QString& f) {
             // Opening ReadWrite leaves the position at 0, so the write overwrites the first 100
             // bytes with zeros and keeps the file's size.
             MakeBudget(f, QString(), 20);
             QFile file(f);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write(QByteArray(100, '\0'));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString name = Path(QStringLiteral("bad%1.qfdb").arg(n++));
        c.make(name);
        // The hash is taken before the data module exists, so any write made while opening,
        // failing or closing shows up at the final comparison.
        const QByteArray before = Hash(name);
        auto dm = MakeDm();
        dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(name, QStringLiteral("Bad"))));
        host.prompt.messages.clear();
        dm->LoadDatabase();
        EXPECT_FALSE(dm->CheckConnection());
        EXPECT_EQ(host.prompt.messages.size(), 1);
        EXPECT_EQ(host.passwordAsked, 0);
        // Destroying the data module first makes any write done on close count in the comparison
        // below.
        dm.reset();
        EXPECT_EQ(Hash(name), before);
    }
}

// A second connection holds an exclusive transaction on the file. The data module must report this
// with a message that names the lock, and then open normally on a later LoadDatabase once the lock
// is released.
TEST_F(StoreTest, FileLockedByAnotherProgramIsReported) {
    const QString name = Path(QStringLiteral("locked.qfdb"));
    MakeBudget(name, QString(), 3);
    store::Database other;
    other.Open(name, QString());
    other.Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    auto dm = MakeDm();
    dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(name, QStringLiteral("L"))));
    dm->LoadDatabase();
    EXPECT_FALSE(dm->CheckConnection());
    ASSERT_EQ(host.prompt.messages.size(), 1);
    // The streamed text prints the actual message when it lacks the word, so a failure shows what
    // was said instead.
    EXPECT_TRUE(host.prompt.messages.first().contains(QStringLiteral("locked")))
        << host.prompt.messages.first().toStdString();
    other.Execute(QStringLiteral("ROLLBACK"));
    other.Close();
    // A failed load does not stop a later LoadDatabase on the same module from succeeding.
    dm->LoadDatabase();
    EXPECT_TRUE(dm->CheckConnection());
}

// Opening a path with no file fails quietly, and the path is checked afterwards to prove that
// opening did not create the file.
TEST_F(StoreTest, MissingFileStaysClosedSilently) {
    auto dm = MakeDm();
    dm->SetCurrentBudgetFile(
        dm->AppendBudgetFile(std::make_unique<TBudgetFile>(Path(QStringLiteral("no.qfdb")), QStringLiteral("N"))));
    dm->LoadDatabase();
    EXPECT_FALSE(dm->CheckConnection());
    EXPECT_TRUE(host.prompt.messages.isEmpty());
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("no.qfdb"))));
    // Query routines answer for a closed file.
    EXPECT_FALSE(dm->GetOne(QStringLiteral("SELECT 1")).isValid());
}

// Walks one 250-row file through adding, changing and removing a password, plus a removal on a
// plain file. After every step all rows read back with the new password, the file is plain or
// encrypted as expected, and the data module reopens without prompting.
TEST_F(StoreTest, PasswordAddChangeRemoveKeepsEveryRow) {
    auto dm = MakeDm();
    const QString name = Path(QStringLiteral("pw.qfdb"));
    UseFile(*dm, name, QString(), 250);
    dm->LoadDatabase();
    ASSERT_TRUE(dm->CheckConnection());

    struct Step {
        QString newpass;
        QString previous;
        bool plainAfter;
    };
    // Each step pairs the new password with the one in force before it, so the old password can be
    // shown to stop working.
    const std::vector<Step> steps = {
        {QStringLiteral("s3cr3t wörd"), QString(), false},                 // add to a plain file
        {QStringLiteral("another"), QStringLiteral("s3cr3t wörd"), false}, // change
        {QString(), QStringLiteral("another"), true},                      // remove
        {QString(), QString(), true},                                      // plain stays plain
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.newpass.toStdString());
        // SetDBPassword leaves the connection closed, so CheckConnection is false until the caller
        // loads again.
        ASSERT_TRUE(dm->SetDBPassword(s.newpass));
        EXPECT_FALSE(dm->CheckConnection()) << "the caller reloads";
        EXPECT_EQ(store::Database::LooksLikePlainDatabase(name), s.plainAfter);
        // ReadContent with an empty new password reads the file as plain, so this line covers both
        // encrypted and plain results.
        EXPECT_EQ(ReadContent(name, s.newpass), Expected(250));
        if (!s.plainAfter) {
            // Only checked while a password is in force, since after a removal the previous
            // password is not needed to read the file.
            EXPECT_THROW(ReadContent(name, s.previous), store::DbError);
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_FALSE(f.readAll().contains("row 1")) << "the rows are encrypted";
        }
        // The data module reopens with the new password without asking.
        dm->LoadDatabase();
        EXPECT_TRUE(dm->CheckConnection());
        // passwordAsked is never reset in this test, so it staying 0 proves that no reload in any
        // step prompted.
        EXPECT_EQ(host.passwordAsked, 0);
    }
    // The whole sequence must leave the module marked Dirty and show no message.
    EXPECT_TRUE(dm->Dirty());
    EXPECT_TRUE(host.prompt.messages.isEmpty());
    // The copy exported under this name during a password change must be gone once the change is
    // done.
    EXPECT_FALSE(QFileInfo::exists(store::TempFileName(name) + QStringLiteral("_key")));
}

// Two failures are checked. A password change with no open file returns false at once. A change
// blocked midway shows one message, leaves the file's bytes and rows untouched, and keeps the
// password out of the message text.
TEST_F(StoreTest, FailedPasswordChangeLeavesTheFileAsItWas) {
    auto dm = MakeDm();
    const QString name = Path(QStringLiteral("pwfail.qfdb"));
    UseFile(*dm, name, QString(), 20);
    EXPECT_FALSE(dm->SetDBPassword(QStringLiteral("x"))) << "no file open";
    dm->LoadDatabase();
    // Something that is not a file blocks the exported copy's name.
    ASSERT_TRUE(QDir().mkpath(store::TempFileName(name) + QStringLiteral("_key")));
    const QByteArray before = Hash(name);
    EXPECT_FALSE(dm->SetDBPassword(QStringLiteral("secret")));
    EXPECT_EQ(host.prompt.messages.size(), 1);
    EXPECT_EQ(Hash(name), before);
    EXPECT_EQ(ReadContent(name, QString()), Expected(20));
    QString message = host.prompt.messages.join(QLatin1Char(' '));
    EXPECT_FALSE(message.contains(QStringLiteral("secret"))) << "a password never reaches a message";
    // After the failed change the same module still loads and opens the plain file.
    dm->LoadDatabase();
    EXPECT_TRUE(dm->CheckConnection());
}

// Switches from a file protected by k1 to one protected by k2. The test expects ChangeDatabaseTo
// to return false while the current file and file name have already switched. Only after InitData
// does the second file open, with its own prompt, making 2 prompts in all.
TEST_F(StoreTest, ChangeDatabaseToForgetsThePassword) {
    auto dm = MakeDm();
    UseFile(*dm, Path(QStringLiteral("one.qfdb")), QStringLiteral("k1"));
    host.passwords = {QStringLiteral("k1")};
    dm->LoadDatabase();
    ASSERT_TRUE(dm->CheckConnection());
    auto* second =
        dm->AppendBudgetFile(std::make_unique<TBudgetFile>(Path(QStringLiteral("two.qfdb")), QStringLiteral("Two")));
    MakeBudget(second->FileName, QStringLiteral("k2"), 1);
    EXPECT_FALSE(dm->ChangeDatabaseTo(second));
    EXPECT_EQ(dm->CurrentBudgetFile(), second);
    EXPECT_EQ(dm->GetDBFileName(), second->FileName);
    host.passwords = {QStringLiteral("k2")};
    dm->InitData();
    EXPECT_TRUE(dm->CheckConnection());
    EXPECT_EQ(host.passwordAsked, 2) << "the first file's password is not tried on the second";
    // Reading the ini through a fresh TSettingsStore shows that both appended files are written to
    // the settings file list.
    EXPECT_EQ(TSettingsStore(ini).ReadInteger(QStringLiteral("DBFiles\\Count")), 2);
}

// Creating a file in a folder that does not exist shows one Yes/No warning whose text starts with
// the fixed sentence. Once the host answers Yes, the same call throws DbError instead of returning
// false. A path in an existing folder creates a non-empty file.
TEST_F(StoreTest, CreatingAFileThatCannotBeMadeAsksToReport) {
    auto dm = MakeDm();
    const QString name = Path(QStringLiteral("no/such/folder/x.qfdb"));
    EXPECT_FALSE(dm->CreateDataBaseFile(name));
    ASSERT_EQ(host.prompt.messages.size(), 1);
    EXPECT_TRUE(host.prompt.messages.first().startsWith(
        QStringLiteral("The application has tried to create a budget file and received this message:")));
    EXPECT_EQ(host.prompt.flagsShown.first(), mb::YESNO | mb::ICONWARNING);
    host.prompt.QueueAnswer(idbutton::YES);
    EXPECT_THROW(dm->CreateDataBaseFile(name), store::DbError);

    EXPECT_TRUE(dm->CreateDataBaseFile(Path(QStringLiteral("new.qfdb"))));
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("new.qfdb"))).size() > 0);
}

TEST_F(StoreTest, FailedUpgradeClosesTheFileAndShowsWhy) {
    const QString name = Path(QStringLiteral("old.qfdb"));
    {
        store::Database::CreateEmpty(name);
        store::Database db;
        db.Open(name, QString());
        db.Execute(QStringLiteral("CREATE TABLE transactions (tid INTEGER PRIMARY KEY AUTOINCREMENT, tdate DATETIME)"));
        // A table takes the name an index of the schema needs.
        db.Execute(QStringLiteral("CREATE TABLE stamp (x INTEGER)"));
    }
    auto dm = MakeDm();
    dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(name, QStringLiteral("Old"))));
    dm->LoadDatabase();
    EXPECT_FALSE(dm->CheckConnection());
    EXPECT_EQ(host.prompt.messages.size(), 1);
    store::Database db;
    db.Open(name, QString());
    QStringList tables = db.TableNames();
    // The list must equal exactly the two original tables, so no table the upgrade created before
    // failing remains.
    EXPECT_EQ(tables, (QStringList{QStringLiteral("transactions"), QStringLiteral("stamp")})) << "rolled back whole";
}

// Only budget files are opened for work: a database of another program is refused with a message and
// never given the budget tables; a budget file from before the stamp is stamped when opened for
// writing. Opened read-only, nothing is written at all, and a file that would need an upgrade is
// not opened.
TEST_F(StoreTest, OnlyBudgetFilesAreOpenedAndStamped) {
    // Builds a database with no budget tables, with application_id and user_version set to 0 so
    // that nothing marks it as a budget file.
    const auto plainSqlite = [](const QString& f, const QStringList& sql) {
        store::Database::CreateEmpty(f);
        store::Database db;
        db.Open(f, QString());
        db.Execute(QStringLiteral("PRAGMA application_id = 0"));
        db.Execute(QStringLiteral("PRAGMA user_version = 0"));
        for (const QString& s : sql)
            db.Execute(s);
    };
    // Builds a real budget with 3 rows, then clears its application_id and user_version so that it
    // looks like a budget from before the stamp.
    const auto unstampedBudget = [](const QString& f) {
        MakeBudget(f, QString(), 3);
        store::Database db;
        db.Open(f, QString());
        db.Execute(QStringLiteral("PRAGMA application_id = 0"));
        db.Execute(QStringLiteral("PRAGMA user_version = 0"));
    };
    struct Case {
        const char* title;
        std::function<void(const QString&)> make;
        bool readOnly;
        bool opens;
        bool changed;    // the file's bytes differ afterwards
        bool stamped;    // afterwards
        QString message; // part of the one message shown, empty for none
    };
    const std::vector<Case> cases = {
        {"other_program", [&](const QString& f) { plainSqlite(f, {QStringLiteral("CREATE TABLE notes (t TEXT)")}); },
         false, false, false, false, QStringLiteral("is not a budget file")},
        {"other_program_read_only",
         [&](const QString& f) { plainSqlite(f, {QStringLiteral("CREATE TABLE notes (t TEXT)")}); }, true, false, false,
         false, QStringLiteral("is not a budget file")},
        {"other_stamp",
         [&](const QString& f) {
             // A budget whose application_id is set to another value is treated like a foreign
             // database.
             MakeBudget(f, QString(), 1);
             store::Database db;
             db.Open(f, QString());
             db.Execute(QStringLiteral("PRAGMA application_id = 42"));
         },
         false, false, false, false, QStringLiteral("is not a budget file")},
        {"empty_database", [&](const QString& f) { plainSqlite(f, {}); }, false, true, true, true, QString()},
        {"unstamped_budget", unstampedBudget, false, true, true, true, QString()},
        {"unstamped_budget_read_only", unstampedBudget, true, true, false, false, QString()},
        {"stamped_read_only", [](const QString& f) { MakeBudget(f, QString(), 3); }, true, true, false, true,
         QString()},
        {"old_budget_read_only",
         [](const QString& f) {
             // Dropping the "stamp" index leaves the application_id stamp in place but makes the
             // file need an upgrade, which read-only mode refuses.
             MakeBudget(f, QString(), 3);
             store::Database db;
             db.Open(f, QString());
             db.Execute(QStringLiteral("DROP INDEX stamp"));
         },
         true, false, false, true, QStringLiteral("brought up to date")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString name = Path(QStringLiteral("k%1.qfdb").arg(n++));
        c.make(name);
        const QByteArray before = Hash(name);
        auto dm = MakeDm();
        dm->SetReadOnly(c.readOnly);
        dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(name, QStringLiteral("K"))));
        host.prompt.messages.clear();
        dm->InitData();
        EXPECT_EQ(dm->CheckConnection(), c.opens);
        // Exactly one message is expected when the case names one, and none otherwise.
        EXPECT_EQ(host.prompt.messages.size(), c.message.isEmpty() ? 0 : 1);
        // The guard keeps first() from being called on an empty list when the count check above
        // has already failed.
        if (!c.message.isEmpty() && !host.prompt.messages.isEmpty()) {
            EXPECT_TRUE(host.prompt.messages.first().contains(c.message)) << host.prompt.messages.first().toStdString();
        }
        // Destroying the data module before hashing includes anything written on close in the
        // "changed" check.
        dm.reset();
        EXPECT_EQ(Hash(name) != before, c.changed);
        store::Database db;
        db.Open(name, QString());
        auto st = db.Prepare(QStringLiteral("PRAGMA application_id"));
        ASSERT_TRUE(st.Step());
        // A file counts as stamped only when its application_id equals kApplicationId.
        // "old_budget_read_only" stays stamped because only an index was dropped.
        EXPECT_EQ(st.Int(0) == store::Database::kApplicationId, c.stamped);
    }
}
