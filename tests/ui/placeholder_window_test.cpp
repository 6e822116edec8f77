/*
 * Exercises the placeholder main window's menu commands on a real budget file inside a temporary
 * directory. The fixture builds the GUI host, a ScriptedPrompt and a Tdm whose settings file lives
 * in that directory, creates a budget file, stores it under the "DB" setting so that start-up
 * opens it, and only then shows the window on the data module. Each test arms answers with
 * WhenModal for the modal dialogs a command will open, such as backup settings, file dialogs, the
 * file manager or the password dialog, then calls the command's click handler directly and checks
 * the recorded messages, the files on disk and that the connection still works.
 */
#include "modal_driver.h"
#include "scripted_prompt.h"
#include "test_environment.h"

#include "domain/data_module.h"
#include "ui/gui_host.h"
#include "ui/main/placeholder_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// The program as started: a data module that chose and opened its budget file, and the window on it.
class PlaceholderWindowTest : public ::testing::Test {
protected:
    // The order is needed: the host exists before the Tdm that is given its pointer, the prompt
    // before anything shows a message, and the "DB" setting is written before DataModuleCreate
    // runs.
    void SetUp() override {
        host = std::make_unique<TGuiTdmHost>();
        prompt = std::make_unique<ScriptedPrompt>();
        dm = std::make_unique<Tdm>(host.get(), dir.filePath(QStringLiteral("quillfen.ini")));
        // A budget file of this test alone, made the default so that start-up opens it.
        const QString budget = dir.filePath(QStringLiteral("budget.qfdb"));
        // Each step is an ASSERT so that a failed step ends the test instead of letting later
        // steps run on a half-built data module.
        ASSERT_TRUE(dm->CreateDataBaseFile(budget));
        dm->Storage->WriteString(QStringLiteral("DB"), budget);
        ASSERT_TRUE(dm->DataModuleCreate());
        // Confirms start-up chose the file written under "DB", not some other default.
        ASSERT_EQ(dm->CurrentBudgetFile->FileName, budget);
        // A working connection is the baseline that the later CheckConnection calls compare
        // against after each command reopens the file.
        ASSERT_TRUE(dm->CheckConnection());
        window = std::make_unique<TfmPlaceholderMain>(*dm);
        window->show();
    }
    // Releases in reverse order of SetUp: the window is built on the data module and the data
    // module on the host, so each goes before what it uses.
    void TearDown() override {
        window.reset();
        dm.reset();
        prompt.reset();
        host.reset();
    }

    // Counting categories is how tests check that data survives compacting, a new password or a
    // restore.
    int CategoryCount() { return dm->GetOne(QStringLiteral("SELECT count(*) FROM categories")).toInt(); }
    void AddCategory(const QString& name) {
        // Inserts a bare category row with type 1; the rows exist only to be counted.
        dm->ExecuteSql(QStringLiteral("INSERT INTO categories (name, typeid) VALUES (:name, 1)"), {{":name", name}});
    }
    // Answers the settings dialog with a backup folder of this test.
    void AnswerBackupSettings(const QString& folder) {
        WhenModal(QStringLiteral("fmBackupSetup"), [folder](QWidget* fm) {
            auto* location = Child<QLineEdit>(fm, QStringLiteral("edLocation"));
            location->setText(folder);
            QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btSave")), Qt::LeftButton);
        });
    }
    // Assumes the modal widget with that name is a QFileDialog; selectFile fills in the path and
    // accept closes the dialog as confirmed, so the command receives that path.
    static void AnswerFileDialog(const QString& name, const QString& file) {
        WhenModal(name, [file](QWidget* w) {
            auto* dialog = static_cast<QFileDialog*>(w);
            dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();
        });
    }
    // Only *.qfdb files in the backups folder count, so the size of the list is the number of
    // backup copies written there.
    QStringList BackupCopies() const {
        return QDir(dir.filePath(QStringLiteral("backups"))).entryList({QStringLiteral("*.qfdb")}, QDir::Files);
    }

    // The budget file, the settings file and the backups all live here, so every test starts from
    // empty files of its own.
    QTemporaryDir dir;
    std::unique_ptr<TGuiTdmHost> host;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<Tdm> dm;
    std::unique_ptr<TfmPlaceholderMain> window;
};

TEST_F(PlaceholderWindowTest, ShowsTheOpenBudgetFile) {
    EXPECT_EQ(window->windowTitle(), dm->CurrentBudgetFile->Alias + QStringLiteral(" - Quillfen"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("laAlias"))->text(), dm->CurrentBudgetFile->Alias);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("laFileName"))->text(),
              QDir::toNativeSeparators(dm->CurrentBudgetFile->FileName));
}

// The folder is created beforehand with a trailing slash, so the settings dialog only has to be
// given the path.
TEST_F(PlaceholderWindowTest, FirstBackupAsksForTheLocationThenCopiesAndReopens) {
    const QString folder = dir.filePath(QStringLiteral("backups")) + QLatin1Char('/');
    QDir().mkpath(folder);
    AnswerBackupSettings(folder);
    // No backup location is set yet, so this click first opens the settings dialog answered above
    // and then makes the copy.
    window->mnBackupClick();
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("The backup for your database is complete.")});
    EXPECT_EQ(BackupCopies().size(), 1);
    EXPECT_TRUE(dm->BackupSettingsSet);
    // The check after the backup shows the data module reopened the file.
    EXPECT_TRUE(dm->CheckConnection()) << "the file is read again after the backup";

    // The location is set now: the next backup goes straight ahead.
    window->mnBackupClick();
    // No answer is armed for the settings dialog this time, so a second message shows the backup
    // ran straight away with the stored location.
    EXPECT_EQ(prompt->messages.size(), 2);
}

// Cancelling the settings dialog ends the command: no message, the settings stay unset and the
// file stays open.
TEST_F(PlaceholderWindowTest, BackupStopsWhenTheSettingsAreCancelled) {
    WhenModal(QStringLiteral("fmBackupSetup"), [](QWidget* fm) {
        QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btCancel")), Qt::LeftButton);
    });
    window->mnBackupClick();
    EXPECT_TRUE(prompt->messages.isEmpty());
    EXPECT_FALSE(dm->BackupSettingsSet);
    EXPECT_TRUE(dm->CheckConnection());
}

// One category is added first so that the count after compacting shows the data survived.
TEST_F(PlaceholderWindowTest, CompactReportsAndKeepsTheData) {
    AddCategory(QStringLiteral("Food"));
    window->mnCompactClick();
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("The database is compacted.")});
    ASSERT_TRUE(dm->CheckConnection());
    EXPECT_EQ(CategoryCount(), 1);
}

// The password contains a space; after the command the file reopens with it and the category added
// before is still counted.
TEST_F(PlaceholderWindowTest, SetPasswordReportsAndTheFileReopensWithIt) {
    AddCategory(QStringLiteral("Rent"));
    WhenModal(QStringLiteral("fmSetDBPassword"), [](QWidget* fm) {
        QTest::keyClicks(Child<QLineEdit>(fm, QStringLiteral("edPassword")), QStringLiteral("pw 1"));
        QTest::keyClicks(Child<QLineEdit>(fm, QStringLiteral("edConfirm")), QStringLiteral("pw 1"));
        QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btSet")), Qt::LeftButton);
    });
    window->mnSetPasswordClick();
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("New password has been set for current database.")});
    ASSERT_TRUE(dm->CheckConnection());
    EXPECT_EQ(CategoryCount(), 1);
}

// A backup is made directly through the data module, then a category is added after it; restoring
// that copy must bring the count back to 0.
TEST_F(PlaceholderWindowTest, RestoreBringsBackTheChosenCopy) {
    const QString folder = dir.filePath(QStringLiteral("backups")) + QLatin1Char('/');
    QDir().mkpath(folder);
    dm->BackupSettings.Location = folder;
    dm->WriteBackupSettings();
    ASSERT_TRUE(dm->DoBackup(true));
    dm->InitData();
    AddCategory(QStringLiteral("Added after the backup"));
    ASSERT_EQ(CategoryCount(), 1);

    // value(0) picks the only copy in the folder, and yields an empty string rather than failing
    // if there is none.
    AnswerFileDialog(QStringLiteral("dlgRestore"), folder + BackupCopies().value(0));
    window->mnRestoreClick();
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("The database was restored from selected source. "
                                                           "Previous database is moved to the Recycle Bin.")});
    ASSERT_TRUE(dm->CheckConnection());
    EXPECT_EQ(CategoryCount(), 0);
}

TEST_F(PlaceholderWindowTest, SaveCopyWritesTheCopyAndReopens) {
    const QString copy = dir.filePath(QStringLiteral("copy.qfdb"));
    AnswerFileDialog(QStringLiteral("dlgSaveCopy"), copy);
    window->mnSaveCopyClick();
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("The database copy was saved.")});
    // A non-empty file shows the copy was written with content.
    EXPECT_TRUE(QFileInfo(copy).size() > 0);
    EXPECT_TRUE(dm->CheckConnection());
}

// Choosing the open file as the target: the file dialog's own overwrite question is answered Yes,
// so the refusal checked below comes from the command itself.
TEST_F(PlaceholderWindowTest, SaveCopyOntoTheOpenFileIsRefused) {
    const QString current = dm->CurrentBudgetFile->FileName;
    AnswerFileDialog(QStringLiteral("dlgSaveCopy"), current);
    // The file dialog itself asks whether to replace the existing file.
    WhenModal(QStringLiteral("QMessageBox"), [](QWidget* box) {
        QTest::mouseClick(static_cast<QMessageBox*>(box)->button(QMessageBox::Yes), Qt::LeftButton);
    });
    window->mnSaveCopyClick();
    // value(size - 1) reads the last message, or an empty string when there is none, so an empty
    // list fails the comparison instead of reading out of range.
    EXPECT_EQ(prompt->messages.value(prompt->messages.size() - 1),
              QStringLiteral("The database copy was not completed."));
    // The open file still has content after the refused copy.
    EXPECT_TRUE(QFileInfo(current).size() > 0);
    EXPECT_TRUE(dm->CheckConnection());
}

TEST_F(PlaceholderWindowTest, OpenManagerSwitchesToTheChosenFile) {
    const QString other = dir.filePath(QStringLiteral("other.qfdb"));
    ASSERT_TRUE(dm->CreateDataBaseFile(other));
    // The second file is added to the list after the current one, so it is expected in the
    // manager's last row.
    dm->AppendBudgetFile(std::make_unique<TBudgetFile>(other, QStringLiteral("Other")));
    WhenModal(QStringLiteral("fmBudgetFileManager"), [](QWidget* fm) {
        auto* list = fm->findChild<QTableWidget*>(QStringLiteral("lvFiles"));
        // rowCount() - 1 selects the row of the file just appended.
        list->selectRow(list->rowCount() - 1);
        QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btOpen")), Qt::LeftButton);
    });
    window->mnOpenManagerClick();
    ASSERT_NE(dm->CurrentBudgetFile, nullptr);
    EXPECT_EQ(dm->CurrentBudgetFile->FileName, other);
    EXPECT_TRUE(dm->CheckConnection());
    // The title follows the alias of the newly opened file, "Other".
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Other - Quillfen"));
}

} // namespace
