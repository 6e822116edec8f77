/*
 * Exercises the data module's file-safety work: backup copies and their rotation, backup settings,
 * and the backup at the end of a run. It also covers compacting, restoring, saving a copy, writes
 * by another connection during those operations, and cleanup of leftovers at the next open. Each
 * test builds a data module with MakeDm and points it at a budget file with UseFile. It then
 * inspects files, stored settings lists and the prompts the host recorded. BackupFolder, Copies
 * and TrashedHashes look at the default backup folder, the .qfdb files in a folder and the desktop
 * trash. Files are compared by content hash rather than by name.
 */
#include "store_fixture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <optional>
#include <unistd.h>

using namespace storetest;

namespace {

QString BackupFolder() {
    // Ends in a slash, so a copy's file name can be appended directly.
    return GetDocumentsFolder() + QStringLiteral("Quillfen/Backup/");
}

QStringList Copies(const QString& folder) {
    // Only .qfdb files, sorted by name.
    return QDir(folder).entryList({QStringLiteral("*.qfdb")}, QDir::Files, QDir::Name);
}

// What the freedesktop trash holds, by content hash.
QList<QByteArray> TrashedHashes() {
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
    QList<QByteArray> hashes;
    for (const QString& f : QDir(trash).entryList(QDir::Files))
        hashes << Hash(trash + QLatin1Char('/') + f);
    return hashes;
}

} // namespace

TEST_F(StoreTest, FirstBackupGoesToTheDefaultFolder) {
    auto dm = MakeDm();
    UseFile(*dm, Path(QStringLiteral("quillfen.qfdb")));
    dm->LoadDatabase();
    EXPECT_FALSE(dm->DoBackup(false)) << "nothing changed, nothing copied";
    EXPECT_TRUE(Copies(BackupFolder()).isEmpty());

    // Marking the file changed makes the same call copy it. Afterwards the flag is cleared, the
    // connection is closed, and the settings still count as not set, since the default folder was
    // used.
    dm->SetDirty(true);
    ASSERT_TRUE(dm->DoBackup(false));
    EXPECT_FALSE(dm->Dirty());
    EXPECT_FALSE(dm->CheckConnection());
    EXPECT_FALSE(dm->BackupSettingsSet());
    const QStringList copies = Copies(BackupFolder());
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^quillfen_backup_\\d{8}_\\d{6}\\.qfdb$")).match(copies.first()).hasMatch())
        << copies.first().toStdString();
    EXPECT_EQ(Hash(BackupFolder() + copies.first()), Hash(Path(QStringLiteral("quillfen.qfdb"))));
    const QStringList history = dm->Storage()->ReadList(QStringLiteral("Backup\\HistoryList\\Test"));
    // The copy's full path is recorded in the history list keyed by the alias Test.
    EXPECT_EQ(history, QStringList{BackupFolder() + copies.first()});
}

TEST_F(StoreTest, HistoryIsBoundedAndSameSecondCopiesAreNumbered) {
    struct Case {
        int histories;
        int backups;
        int remaining;
    };
    // Histories is the number of older copies kept beside the newest. Histories 3 with 5 backups
    // leaves 3 + 1 = 4, Histories 0 with 3 backups leaves only the newest, and Histories 2 with 2
    // backups keeps both, since fewer copies were made than allowed.
    const std::vector<Case> cases = {{3, 5, 4}, {0, 3, 1}, {2, 2, 2}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.histories);
        // Each case gets its own folder, file and alias, so histories and copies from different
        // cases never mix.
        const QString folder = Path(QStringLiteral("copies%1").arg(n));
        QDir().mkpath(folder);
        auto dm = MakeDm();
        // UseFile returns the budget file entry, whose Alias keys the history list.
        UseFile(*dm, Path(QStringLiteral("h%1.qfdb").arg(n)))->Alias = QStringLiteral("H%1").arg(n);
        ++n;
        dm->ReadBackupSettings(true);
        dm->BackupSettings().Location = folder + QLatin1Char('/');
        dm->BackupSettings().Histories = c.histories;
        dm->WriteBackupSettings();
        QStringList made;
        for (int i = 0; i < c.backups; ++i) {
            // DoBackup(true) copies even an unchanged file, and each new copy is appended as the
            // last history entry.
            ASSERT_TRUE(dm->DoBackup(true));
            made << dm->Storage()
                        ->ReadList(QStringLiteral("Backup\\HistoryList\\") + dm->CurrentBudgetFile()->Alias)
                        .last();
        }
        const QStringList history =
            dm->Storage()->ReadList(QStringLiteral("Backup\\HistoryList\\") + dm->CurrentBudgetFile()->Alias);
        // In the first case 5 - 4 = 1, so only the first copy made has dropped out.
        EXPECT_EQ(history, made.mid(c.backups - c.remaining)) << "the newest copies are kept, oldest first";
        EXPECT_EQ(Copies(folder).size(), c.remaining);
        // A dropped copy's file is gone (within one second its name may be free again for a newer one).
        for (const QString& gone : made.mid(0, c.backups - c.remaining))
            EXPECT_TRUE(!QFile::exists(gone) || history.contains(gone)) << gone.toStdString();
    }
}

TEST_F(StoreTest, SameSecondBackupsGetNumbers) {
    auto dm = MakeDm();
    UseFile(*dm, Path(QStringLiteral("s.qfdb")));
    dm->ReadBackupSettings(true);
    dm->BackupSettings().Location = Path(QStringLiteral("same"));
    QDir().mkpath(dm->BackupSettings().Location);
    // Retry until three backups fall into one second (each takes milliseconds).
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(dm->DoBackup(true));
        const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
        // Equal timestamp strings before and after prove all three copies got the same second in
        // their names; otherwise the round is retried.
        if (before != after)
            continue;
        // Location here has no trailing slash, so the separator is added. The first copy carries
        // no number, and the later ones get _1 and _2.
        const QString stem = dm->BackupSettings().Location + QStringLiteral("/s_backup_") + before;
        EXPECT_TRUE(QFile::exists(stem + QStringLiteral(".qfdb")));
        EXPECT_TRUE(QFile::exists(stem + QStringLiteral("_1.qfdb")));
        EXPECT_TRUE(QFile::exists(stem + QStringLiteral("_2.qfdb")));
        return;
    }
    FAIL() << "three backups never fell into one second";
}

TEST_F(StoreTest, UnwritableBackupFolderIsReportedAndLosesNothing) {
    auto dm = MakeDm();
    UseFile(*dm, Path(QStringLiteral("u.qfdb")));
    // The history already names an older copy, and Histories 0 would drop it after a successful
    // backup.
    dm->Storage()->WriteList(QStringLiteral("Backup\\HistoryList\\Test"), {Path(QStringLiteral("older.qfdb"))});
    WriteFile(Path(QStringLiteral("older.qfdb")), "old copy");
    // A file where the folder should be: no user, not even root, can write below it.
    WriteFile(Path(QStringLiteral("notafolder")), "x");
    dm->ReadBackupSettings(true);
    dm->BackupSettings().Location = Path(QStringLiteral("notafolder/backups/"));
    dm->BackupSettings().Histories = 0;
    dm->SetDirty(true);
    // The failed copy returns false and still clears the changed flag, with exactly one error
    // prompt shown.
    EXPECT_FALSE(dm->DoBackup(false));
    EXPECT_FALSE(dm->Dirty());
    ASSERT_EQ(host.prompt.messages.size(), 1);
    EXPECT_EQ(host.prompt.flagsShown.first(), mb::ICONERROR);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("older.qfdb")))) << "an old copy is never given up for a failed one";
    EXPECT_EQ(dm->Storage()->ReadList(QStringLiteral("Backup\\HistoryList\\Test")),
              QStringList{Path(QStringLiteral("older.qfdb"))});
}

TEST_F(StoreTest, BackupSettingsReadWithDefaultsAndGarbage) {
    struct Case {
        const char* title;
        QStringList lines; // path=value written first
        QString location;  // "default" for the default folder
        QString suffix;
        int histories;
        bool set;
    };
    // Histories falls back to 3 when absent or unparsable, and a negative number becomes 0. Only
    // the case with a non-empty stored Location counts as set.
    const std::vector<Case> cases = {
        {"nothing_stored", {}, QStringLiteral("default"), QStringLiteral("_backup"), 3, false},
        {"stored",
         {QStringLiteral("Location=/b/"), QStringLiteral("Suffix=_copy"), QStringLiteral("Histories=7")},
         QStringLiteral("/b/"),
         QStringLiteral("_copy"),
         7,
         true},
        {"empty_location_is_not_set", {QStringLiteral("Location=")}, QString(), QStringLiteral("_backup"), 3, false},
        {"garbage_histories",
         {QStringLiteral("Histories=lots")},
         QStringLiteral("default"),
         QStringLiteral("_backup"),
         3,
         false},
        {"negative_histories",
         {QStringLiteral("Histories=-2")},
         QStringLiteral("default"),
         QStringLiteral("_backup"),
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Removing the settings file gives every case a fresh start. The inner block ends the
        // store's lifetime before the data module reads the file.
        QFile::remove(ini);
        {
            TSettingsStore store(ini);
            // Each path=value line is split at the first equals sign into a key below Backup and
            // its value.
            for (const QString& line : c.lines)
                store.WriteString(QStringLiteral("Backup\\") + line.section(QLatin1Char('='), 0, 0),
                                  line.section(QLatin1Char('='), 1));
        }
        auto dm = MakeDm();
        dm->ReadBackupSettings(false);
        EXPECT_EQ(dm->BackupSettings().Location, c.location == u"default" ? BackupFolder() : c.location);
        EXPECT_EQ(dm->BackupSettings().Suffix, c.suffix);
        EXPECT_EQ(dm->BackupSettings().Histories, c.histories);
        EXPECT_EQ(dm->BackupSettingsSet(), c.set);
        EXPECT_TRUE(dm->BackupSettingsRead());
        // Folder creation is checked only where the default applies; an empty stored Location is
        // kept as an empty string.
        if (c.location == u"default") {
            EXPECT_TRUE(QFileInfo(BackupFolder()).isDir()) << "the default folder is created";
        }
    }
}

TEST_F(StoreTest, EndOfRunBacksUpAChangedFileAndItStaysEncrypted) {
    const QString name = Path(QStringLiteral("enc.qfdb"));
    {
        auto dm = MakeDm();
        // Creates the file with password pw and makes it the default file, which DataModuleCreate
        // opens in the next run.
        UseFile(*dm, name, QStringLiteral("pw"));
        dm->SaveBudgetFiles();
        dm->SetDefaultBudgetFileName(dm->CurrentBudgetFile());
    }
    // The host answers the password prompt with pw.
    host.passwords = {QStringLiteral("pw")};
    {
        auto dm = MakeDm();
        ASSERT_TRUE(dm->DataModuleCreate());
        dm->ExecuteSql(QStringLiteral("DELETE FROM transactions WHERE tid = :id"), {{":id", 1}});
        dm->SetDirty(true);
        // Ending the run with a changed file is what makes the backup copy.
        dm->DataModuleDestroy();
    }
    const QStringList copies = Copies(BackupFolder());
    ASSERT_EQ(copies.size(), 1);
    const QString copy = BackupFolder() + copies.first();
    EXPECT_FALSE(store::Database::LooksLikePlainDatabase(copy));
    // Reading the copy needs pw, just as reading the budget file does.
    EXPECT_THROW(ReadContent(copy, QString()), store::DbError);
    EXPECT_EQ(ReadContent(copy, QStringLiteral("pw")).rows, 9);
}

// Looking changes nothing: four runs that only read must not push the older copies out of the
// history with copies of an unchanged file.
TEST_F(StoreTest, ARunThatOnlyLooksEndsWithoutABackupCopy) {
    const QString name = Path(QStringLiteral("look.qfdb"));
    {
        auto dm = MakeDm();
        UseFile(*dm, name);
        dm->SaveBudgetFiles();
        dm->SetDefaultBudgetFileName(dm->CurrentBudgetFile());
    }
    {
        store::Database db;
        db.Open(name, QString());
        // A schedule row due early in January 2023 gives the due-count and schedule-processing
        // calls something to find.
        db.Execute(QStringLiteral("INSERT INTO schedule (tnext, stype, inflow, outflow, typeid, hold) "
                                  "VALUES ('2023-01-05', 1, 0, 10000, 1, 0)"));
    }
    for (int run = 0; run < 4; ++run) {
        auto dm = MakeDm();
        ASSERT_TRUE(dm->DataModuleCreate());
        // What the main window reads when it shows a month, the recurring tab and the due proposals.
        dm->UpdateMonth(QDate(2023, 1, 15));
        dm->RefreshTransactions();
        dm->RefreshRecurring();
        dm->RefreshCategories();
        dm->RefreshActualTotals();
        dm->RefreshExpectedTotals();
        dm->getDueScheduleCount();
        // The callback drops each proposed transaction, so processing the schedule stores nothing.
        dm->TryProcessSchedule([](std::unique_ptr<TTransaction>) {});
        EXPECT_FALSE(dm->Dirty()) << "run " << run;
        dm->DataModuleDestroy();
    }
    EXPECT_TRUE(Copies(BackupFolder()).isEmpty()) << Copies(BackupFolder()).join(u' ').toStdString();
    {
        auto dm = MakeDm();
        ASSERT_TRUE(dm->DataModuleCreate());
        dm->RefreshRecurring();
        // The deletion changes the file, so only this run ends with a copy.
        dm->DeleteTransaction(1);
        dm->DataModuleDestroy();
    }
    EXPECT_EQ(Copies(BackupFolder()).size(), 1);
}

// The end of a run is DataModuleDestroy's: a data module destroyed without it (a run cut short by an
// error) neither copies the file nor writes the launch count, since no destructor touches the file.
TEST_F(StoreTest, DestroyingTheDataModuleWritesNothing) {
    const QString name = Path(QStringLiteral("end.qfdb"));
    {
        auto dm = MakeDm();
        UseFile(*dm, name);
        dm->SaveBudgetFiles();
        dm->SetDefaultBudgetFileName(dm->CurrentBudgetFile());
    }
    {
        auto dm = MakeDm();
        ASSERT_TRUE(dm->DataModuleCreate());
        // The file is made dirty on purpose, so the missing copy below can only come from the
        // missing end of run.
        dm->DeleteTransaction(1);
        ASSERT_TRUE(dm->Dirty());
    }
    EXPECT_TRUE(Copies(BackupFolder()).isEmpty());
    // With no end of run, the launch count stays 0.
    EXPECT_EQ(TSettingsStore(ini).ReadInteger(QStringLiteral("launches")), 0);
    {
        auto dm = MakeDm();
        ASSERT_TRUE(dm->DataModuleCreate());
        dm->DeleteTransaction(2);
        dm->DataModuleDestroy();
        dm->DataModuleDestroy(); // a second end does nothing more
    }
    EXPECT_EQ(Copies(BackupFolder()).size(), 1);
    // One copy and one launch, both from the single end of run that counted.
    EXPECT_EQ(TSettingsStore(ini).ReadInteger(QStringLiteral("launches")), 1);
}

TEST_F(StoreTest, CompactKeepsThePasswordAndEveryRow) {
    struct Case {
        const char* title;
        QString key;        // of the file
        QString remembered; // the data module's password
    };
    const std::vector<Case> cases = {
        {"with_password", QStringLiteral("geheim"), QStringLiteral("geheim")},
        {"plain", QString(), QString()},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString name = Path(QStringLiteral("c%1.qfdb").arg(n++));
        auto dm = MakeDm();
        UseFile(*dm, name, c.key, 3000);
        host.passwords = {c.key};
        dm->LoadDatabase();
        ASSERT_TRUE(dm->CheckConnection());
        // Deleting most rows leaves free pages, so a compacted file must be smaller than before.
        dm->ExecuteSql(QStringLiteral("DELETE FROM transactions WHERE tid > 1000"));
        const qint64 before = QFileInfo(name).size();
        ASSERT_TRUE(dm->CompactDatabase());
        // Compacting closes the connection. The file keeps its password or lack of one, holds
        // every remaining row, and leaves no temporary file behind.
        EXPECT_FALSE(dm->CheckConnection());
        EXPECT_LT(QFileInfo(name).size(), before);
        EXPECT_EQ(store::Database::LooksLikePlainDatabase(name), c.key.isEmpty());
        EXPECT_EQ(ReadContent(name, c.key), Expected(1000));
        EXPECT_FALSE(QFile::exists(store::TempFileName(name)));
        EXPECT_FALSE(QFile::exists(store::TempFileName(name) + QLatin1Char('_')));
        EXPECT_TRUE(host.prompt.messages.isEmpty());
    }
    auto dm = MakeDm();
    EXPECT_FALSE(dm->CompactDatabase()) << "no file open";
}

TEST_F(StoreTest, RestoreOverAFileTrashesTheFormerOne) {
    const QString backup = Path(QStringLiteral("b.qfdb"));
    MakeBudget(backup, QString(), 7);
    struct Case {
        const char* title;
        bool targetExists;
    };
    for (const Case& c : {Case{"over_a_file", true}, Case{"to_an_empty_path", false}}) {
        SCOPED_TRACE(c.title);
        const QString target = Path(QString::fromLatin1(c.title) + QStringLiteral(".qfdb"));
        if (c.targetExists)
            MakeBudget(target, QString(), 2);
        // Taken before the restore, so the trash can later be searched for the former content.
        const QByteArray former = Hash(target);
        auto dm = MakeDm();
        const int trashedBefore = static_cast<int>(TrashedHashes().size());
        ASSERT_TRUE(dm->RestoreDatabase(backup, target));
        EXPECT_EQ(Hash(target), Hash(backup));
        EXPECT_EQ(ReadContent(target, QString()), Expected(7));
        // Restoring over an existing file moves that file to the trash; restoring to a free path
        // adds nothing to it.
        if (c.targetExists)
            EXPECT_TRUE(TrashedHashes().contains(former)) << "the former file is in the trash";
        else
            EXPECT_EQ(TrashedHashes().size(), trashedBefore);
        EXPECT_FALSE(QFile::exists(store::TempFileName(target)));
        EXPECT_FALSE(QFile::exists(store::TempFileName(target) + QLatin1Char('_')));
    }
}

TEST_F(StoreTest, RestoreFromABadSourceChangesNothing) {
    const QString target = Path(QStringLiteral("keep.qfdb"));
    MakeBudget(target, QString(), 3);
    const QByteArray before = Hash(target);
    WriteFile(Path(QStringLiteral("notes.txt")), "just some text");
    // A missing file and a text file must each be refused with one message, leaving the target's
    // hash unchanged.
    for (const QString& source : {Path(QStringLiteral("vanished.qfdb")), Path(QStringLiteral("notes.txt"))}) {
        // Cleared each round, so the message count belongs to this source alone.
        host.prompt.messages.clear();
        auto dm = MakeDm();
        EXPECT_FALSE(dm->RestoreDatabase(source, target)) << source.toStdString();
        EXPECT_EQ(host.prompt.messages.size(), 1);
        EXPECT_EQ(Hash(target), before);
    }
}

TEST_F(StoreTest, SaveCopyOverAFileTrashesItFirst) {
    auto dm = MakeDm();
    const QString name = Path(QStringLiteral("src.qfdb"));
    UseFile(*dm, name, QString(), 5);
    dm->LoadDatabase();
    const QString target = Path(QStringLiteral("copy.qfdb"));
    WriteFile(target, "an older copy");
    const QByteArray older = Hash(target);
    // Saving over an existing file moves the older one to the trash, writes a copy identical to
    // the open file, and closes the connection.
    ASSERT_TRUE(dm->SaveDatabaseCopyTo(target));
    EXPECT_FALSE(dm->CheckConnection());
    EXPECT_EQ(Hash(target), Hash(name));
    EXPECT_TRUE(TrashedHashes().contains(older));

    // Onto itself: refused, and the budget file is still where it was.
    const QByteArray own = Hash(name);
    // A copy onto the budget file itself is refused with one message, leaving its content and rows
    // as they were.
    EXPECT_FALSE(dm->SaveDatabaseCopyTo(name));
    EXPECT_EQ(Hash(name), own);
    EXPECT_EQ(host.prompt.messages.size(), 1);
    EXPECT_EQ(ReadContent(name, QString()), Expected(5));
}

// A user pointed the entry at a backup copy, which then sat in the backup folder on its own history
// list: the end-of-run backup deleted the open file. Rotation deletes only copies it made itself.
TEST_F(StoreTest, RotationDeletesOnlyItsOwnCopies) {
    const QString folder = Path(QStringLiteral("rot")) + QLatin1Char('/');
    QDir().mkpath(folder);
    // The budget file itself carries a backup-like name inside the backup folder.
    const QString budget = folder + QStringLiteral("home_backup_20240101_120000.qfdb");
    const QString listedElsewhere = folder + QStringLiteral("home_backup_20240101_120001.qfdb");
    const QString otherFolder = Path(QStringLiteral("home_backup_20240101_120002.qfdb"));
    const QString foreignName = folder + QStringLiteral("holiday photos.qfdb");
    // Of the files set up here, only ownOld has the budget file's name plus _backup and a full
    // date and time, inside the backup folder.
    const QString ownOld = folder + QStringLiteral("home_backup_20240101_120000_backup_20240102_080000.qfdb");
    auto dm = MakeDm();
    UseFile(*dm, budget, QString(), 4)->Alias = QStringLiteral("Home");
    MakeBudget(listedElsewhere, QString(), 1);
    // A second budget entry also has a copy-like name, and rotation must not delete another
    // entry's file.
    dm->AppendBudgetFile(std::make_unique<TBudgetFile>(listedElsewhere, QStringLiteral("Other")));
    for (const QString& f : {otherFolder, foreignName, ownOld})
        WriteFile(f, "a file");
    // The history lists all five files, and Histories 0 makes the backup try to drop every older
    // entry.
    dm->Storage()->WriteList(QStringLiteral("Backup\\HistoryList\\Home"),
                             {budget, listedElsewhere, otherFolder, foreignName, ownOld});
    dm->ReadBackupSettings(true);
    dm->BackupSettings().Location = folder;
    dm->BackupSettings().Histories = 0;
    dm->WriteBackupSettings();

    QString copy;
    ASSERT_TRUE(dm->DoBackup(true, &copy));
    // Afterwards the history holds only the new copy, and of the five listed files only ownOld is
    // deleted from disk.
    EXPECT_EQ(dm->Storage()->ReadList(QStringLiteral("Backup\\HistoryList\\Home")), QStringList{copy});
    for (const QString& kept : {budget, listedElsewhere, otherFolder, foreignName})
        EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
    EXPECT_FALSE(QFile::exists(ownOld)) << "a copy it made of this file goes";
    EXPECT_EQ(ReadContent(budget, QString()), Expected(4));

    // A copy name is the budget file's base name, the suffix, eight digits, an underscore, six
    // digits and an optional _number, inside the backup folder. A short date, the budget file's
    // own name, or another folder does not count.
    const struct {
        QString path;
        bool own;
    } names[] = {
        {folder + QStringLiteral("home_backup_20240101_120000_backup_20991231_235959.qfdb"), true},
        {folder + QStringLiteral("home_backup_20240101_120000_backup_20991231_235959_12.qfdb"), true},
        {folder + QStringLiteral("home_backup_20240101_120000_backup_2099.qfdb"), false},
        {folder + QStringLiteral("home_backup_20240101_120000.qfdb"), false},
        {Path(QStringLiteral("home_backup_20240101_120000_backup_20991231_235959.qfdb")), false},
    };
    for (const auto& n : names)
        EXPECT_EQ(store::IsBackupCopyName(n.path, folder, QStringLiteral("_backup"), budget), n.own)
            << n.path.toStdString();
}

TEST_F(StoreTest, AnEmptyLocationMeansTheDefaultFolderWhichIsMade) {
    {
        TSettingsStore store(ini);
        // Stores an empty Location, which DoBackup treats as the default folder, creating it
        // without any prompt.
        store.WriteString(QStringLiteral("Backup\\Location"), QString());
    }
    auto dm = MakeDm();
    UseFile(*dm, Path(QStringLiteral("e.qfdb")));
    QString copy;
    ASSERT_TRUE(dm->DoBackup(true, &copy));
    EXPECT_TRUE(host.prompt.messages.isEmpty());
    EXPECT_EQ(QFileInfo(copy).absolutePath() + QLatin1Char('/'), BackupFolder());
    EXPECT_EQ(Hash(copy), Hash(Path(QStringLiteral("e.qfdb"))));
}

// A write of another program during a compact, a password change or a restore lands in the result
// or fails with a clear message; it is never written to a file that is then thrown away.
struct WriterCase {
    const char* title;
    const char* operation; // compact, add-password, remove-password, restore
    bool pending;          // the writer holds an open write transaction when the operation starts
    bool operationDone;    // the operation goes through (else it fails for the writer's lock)
    bool writeLands;       // the writer's row is in the budget file afterwards (else it failed clearly)
};

// Makes test output name each case by its title.
void PrintTo(const WriterCase& c, std::ostream* os) {
    *os << c.title;
}

// Runs NeverLosesAWrite once for each WriterCase listed below.
class ConcurrentWriter : public StoreTest, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(ConcurrentWriter, NeverLosesAWrite) {
    const WriterCase& c = GetParam();
    const QString name = Path(QStringLiteral("w.qfdb"));
    const QString backup = Path(QStringLiteral("backup.qfdb"));
    MakeBudget(backup, QString(), 2);
    // Only remove-password starts from an encrypted file, with key pw.
    const QString key = c.operation == std::string("remove-password") ? QStringLiteral("pw") : QString();
    auto dm = MakeDm();
    UseFile(*dm, name, key, 10);
    host.passwords = {key};
    dm->LoadDatabase();
    ASSERT_TRUE(dm->CheckConnection());
    // Both connections wait at most 200 ms for a lock, so a blocked operation or write fails
    // quickly instead of hanging.
    dm->Connection().SetBusyTimeout(200);

    store::Database writer;
    writer.Open(name, key);
    writer.SetBusyTimeout(200);
    const auto insert = [&] {
        writer.Execute(QStringLiteral("INSERT INTO transactions (tdate, inflow, outflow, typeid, notes) "
                                      "VALUES ('2024-01-01', 1000000, 0, 2, 'writer')"));
    };
    std::optional<store::TransactionGuard> pending;
    // A pending write holds the writer's transaction open across the operation and is committed
    // only afterwards.
    if (c.pending) {
        pending.emplace(writer);
        insert();
    }
    // add-password sets the key new; for remove-password the empty newKey makes SetDBPassword take
    // the password off.
    const QString newKey = c.operation == std::string("add-password") ? QStringLiteral("new") : QString();
    bool done = false;
    if (c.operation == std::string("compact"))
        done = dm->CompactDatabase();
    else if (c.operation == std::string("restore"))
        done = dm->RestoreDatabase(backup, name);
    else
        done = dm->SetDBPassword(newKey);
    EXPECT_EQ(done, c.operationDone);
    QString failure;
    // The write finishes after the operation, either by committing the pending one or by a fresh
    // insert. Any DbError raised must report that the file was replaced.
    try {
        if (pending)
            pending->Commit();
        else
            insert();
    } catch (const store::DbError& e) {
        failure = e.message();
        EXPECT_EQ(e.kind(), store::DbError::Kind::FileReplaced) << e.message().toStdString();
    }
    pending.reset();
    writer.Close();
    // The file carries the new key only if the operation went through.
    const QString fileKey = done ? newKey : key;
    store::Database check;
    check.Open(name, fileKey);
    const QVariant rows = [&] {
        auto st = check.Prepare(QStringLiteral("SELECT COUNT(*) FROM transactions WHERE notes = 'writer'"));
        st.Step();
        return st.Value(0);
    }();
    // The writer's row is present exactly when no failure was reported.
    EXPECT_EQ(rows.toInt(), c.writeLands ? 1 : 0);
    EXPECT_EQ(failure.isEmpty(), c.writeLands) << failure.toStdString();
}

// A compact with no pending write succeeds, and a later write still lands. After a password change
// or restore, a later write fails with the file-replaced error. With a pending write, each
// operation is refused and the write lands.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConcurrentWriter,
    ::testing::Values(WriterCase{"compact_waits_for_a_pending_write", "compact", true, false, true},
                      WriterCase{"compact_keeps_the_file_for_a_later_write", "compact", false, true, true},
                      WriterCase{"add_password_waits_for_a_pending_write", "add-password", true, false, true},
                      WriterCase{"add_password_then_a_write_fails_clearly", "add-password", false, true, false},
                      WriterCase{"remove_password_then_a_write_fails_clearly", "remove-password", false, true, false},
                      WriterCase{"restore_waits_for_a_pending_write", "restore", true, false, true},
                      WriterCase{"restore_then_a_write_fails_clearly", "restore", false, true, false}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.title); });

// What an interrupted password change, restore or backup leaves goes when the file is next opened,
// unless another program is working on the file right then.
TEST_F(StoreTest, StaleCopiesGoAtTheNextOpen) {
    const QString name = Path(QStringLiteral("stale.qfdb"));
    auto dm = MakeDm();
    UseFile(*dm, name, QString(), 3);
    dm->ReadBackupSettings(true);
    // Leftovers: a temporary key copy and its journal, the temporary name with an underscore,
    // dot-prefixed names of this file with extra characters, and one such name in the backup
    // folder.
    const QString backupStale = BackupFolder() + QStringLiteral(".stale_backup_20240101_120000.qfdb.Ab12Cd");
    const QString former = store::TempFileName(name);
    const QStringList stale = {store::KeyTempFileName(name),
                               store::KeyTempFileName(name) + QStringLiteral("-journal"),
                               store::TempFileName(name) + QLatin1Char('_'),
                               Path(QStringLiteral(".stale.~qfdb_.x1Y2z3")),
                               Path(QStringLiteral(".stale.qfdb.QwErTy")),
                               backupStale};
    const QString coldJournal = name + QStringLiteral("-journal");
    // Look-alikes that belong to other files, or that have a different ending, must survive.
    const QStringList kept = {Path(QStringLiteral("stale.qfdb-journal.txt")),
                              Path(QStringLiteral(".other.qfdb.QwErTy")),
                              BackupFolder() + QStringLiteral(".other_backup_20240101_120000.qfdb.Ab12Cd")};
    const auto make = [&] {
        for (const QString& f : stale + kept)
            WriteFile(f, "row 1 payee");
        // The former file is a real budget, built under another name and then renamed into place.
        MakeBudget(former + QStringLiteral(".tmp"), QString(), 1);
        QFile::rename(former + QStringLiteral(".tmp"), former);
        WriteFile(coldJournal, QByteArray(512, '\0')); // killed as it began to write: not hot
    };
    make();
    // In use by another program (it holds the write lock): nothing is touched.
    {
        store::Database other;
        other.Open(name, QString());
        store::TransactionGuard busy(other);
        dm->LoadDatabase();
        // The open itself still succeeds while the other connection holds the lock.
        ASSERT_TRUE(dm->CheckConnection());
        for (const QString& f : stale)
            EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    }
    const QByteArray formerHash = Hash(former);
    // Opening again without the other connection removes the leftovers and the cold journal, and
    // moves the former file to the trash.
    dm->LoadDatabase();
    ASSERT_TRUE(dm->CheckConnection());
    for (const QString& f : stale)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    for (const QString& f : kept)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    EXPECT_FALSE(QFile::exists(coldJournal));
    EXPECT_FALSE(QFile::exists(former));
    EXPECT_TRUE(TrashedHashes().contains(formerHash)) << "a former budget file is kept in the trash";
    // A second name of the budget file itself just goes.
    ASSERT_EQ(::link(QFile::encodeName(name).constData(), QFile::encodeName(former).constData()), 0);
    dm->LoadDatabase();
    EXPECT_FALSE(QFile::exists(former));
    EXPECT_EQ(ReadContent(name, QString()), Expected(3));
}
