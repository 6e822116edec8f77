/*
 * Drives the File menu of the main window against a real budget file in a temporary folder:
 * backup, compact, set password, restore, save copy and the budget file manager. The fixture
 * starts the program as it starts for a user: a data module whose settings name a fresh budget
 * file, so that start-up opens it, and the main window shown on it. Each test first arms a
 * WhenModal script for the dialog the command will open, then calls the menu handler, which runs
 * that dialog modally while the script answers it. The scripted prompt collects the messages the
 * command shows. The tests then check those messages, the files on disk and that the connection to
 * the budget file is still open.
 */
#include "modal_driver.h"
#include "scripted_prompt.h"
#include "test_environment.h"

#include "domain/data_module.h"
#include "ui/gui_host.h"
#include "ui/main/main_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// The program as started: a data module that chose and opened its budget file, and the window on it.
class FileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<TGuiTdmHost>();
        prompt = std::make_unique<ScriptedPrompt>();
        // The settings file is inside the test's own temporary folder, so no setting carries over
        // between tests.
        dm = std::make_unique<Tdm>(host.get(), dir.filePath(QStringLiteral("quillfen.ini")));
        // A budget file of this test alone, made the default so that start-up opens it.
        const QString budget = dir.filePath(QStringLiteral("budget.qfdb"));
        ASSERT_TRUE(dm->CreateDataBaseFile(budget));
        // Writing the file name under DB makes it the default, which DataModuleCreate then opens.
        dm->Storage()->WriteString(QStringLiteral("DB"), budget);
        ASSERT_TRUE(dm->DataModuleCreate());
        ASSERT_EQ(dm->CurrentBudgetFile()->FileName, budget);
        ASSERT_TRUE(dm->CheckConnection());
        // A file with categories, so the first activation does not start the initial category setup.
        AddCategory(QStringLiteral("Food"));
        // The category is inserted straight into the table, so the categories are loaded again to
        // bring it into the data module.
        dm->LoadCategories();
        window = std::make_unique<TfmMain>(*dm);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // Objects are released in the reverse order of their dependencies: the window refers to the
    // data module, and the data module holds a pointer to the host.
    void TearDown() override {
        window.reset();
        dm.reset();
        prompt.reset();
        host.reset();
    }

    int CategoryCount() { return dm->GetOne(QStringLiteral("SELECT count(*) FROM categories")).toInt(); }
    void AddCategory(const QString& name) {
        // The insert goes straight to the table, so the same name can be added twice.
        dm->ExecuteSql(QStringLiteral("INSERT INTO categories (name, typeid) VALUES (:name, 1)"), {{":name", name}});
    }
    // Answers the settings dialog with a backup folder of this test.
    void AnswerBackupSettings(const QString& folder) {
        // The script fills in the location field and saves, as a user would in the backup settings
        // dialog.
        WhenModal(QStringLiteral("fmBackupSetup"), [folder](QWidget* fm) {
            auto* location = Child<QLineEdit>(fm, QStringLiteral("edLocation"));
            location->setText(folder);
            QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btSave")), Qt::LeftButton);
        });
    }
    static void AnswerFileDialog(const QString& name, const QString& file) {
        WhenModal(name, [file](QWidget* w) {
            auto* dialog = static_cast<QFileDialog*>(w);
            // The dialog's own file list fills in the background; typing the name into its edit, as a
            // user does, does not depend on that having finished.
            dialog->setDirectory(QFileInfo(file).absolutePath());
            // When the dialog has no edit with that name, selecting the file through the API is
            // used instead.
            if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                edit->setText(QFileInfo(file).fileName());
            else
                dialog->selectFile(file);
            static_cast<QDialog*>(dialog)->accept();
        });
    }
    // Only the names are returned, so callers prefix them with the backups folder.
    QStringList BackupCopies() const {
        return QDir(dir.filePath(QStringLiteral("backups"))).entryList({QStringLiteral("*.qfdb")}, QDir::Files);
    }

    QTemporaryDir dir;
    std::unique_ptr<TGuiTdmHost> host;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<Tdm> dm;
    std::unique_ptr<TfmMain> window;
};

TEST_F(FileCommandsTest, ShowsTheOpenBudgetFileInTheTitle) {
    EXPECT_EQ(window->windowTitle(), dm->CurrentBudgetFile()->Alias + QStringLiteral(" - Quillfen"));
}

TEST_F(FileCommandsTest, FirstBackupAsksForTheLocationThenCopiesAndReopens) {
    // The trailing separator matters: the restore test builds the path of a copy by appending the
    // file name directly to this folder.
    const QString folder = dir.filePath(QStringLiteral("backups")) + QLatin1Char('/');
    QDir().mkpath(folder);
    AnswerBackupSettings(folder);
    window->mnBackupClick();
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("The backup for your database is complete.")});
    EXPECT_EQ(BackupCopies().size(), 1);
    EXPECT_TRUE(dm->BackupSettingsSet());
    // Backing up closes the file, so a working connection here shows that it was opened again.
    EXPECT_TRUE(dm->CheckConnection()) << "the file is read again after the backup";

    // The location is set now: the next backup goes straight ahead.
    window->mnBackupClick();
    // No settings script is armed this time; a second message shows that the backup ran without
    // asking for the location again.
    EXPECT_EQ(prompt->messages.size(), 2);
}

TEST_F(FileCommandsTest, BackupStopsWhenTheSettingsAreCancelled) {
    WhenModal(QStringLiteral("fmBackupSetup"), [](QWidget* fm) {
        QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btCancel")), Qt::LeftButton);
    });
    window->mnBackupClick();
    EXPECT_TRUE(prompt->messages.isEmpty());
    // Cancelling leaves the backup settings unset and shows no message.
    EXPECT_FALSE(dm->BackupSettingsSet());
    EXPECT_TRUE(dm->CheckConnection());
}

TEST_F(FileCommandsTest, CompactReportsAndKeepsTheData) {
    AddCategory(QStringLiteral("Food"));
    window->mnCompactClick();
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("The database is compacted.")});
    ASSERT_TRUE(dm->CheckConnection());
    // The fixture's category and the one added here: both rows survive compacting.
    EXPECT_EQ(CategoryCount(), 2);
}

TEST_F(FileCommandsTest, SetPasswordReportsAndTheFileReopensWithIt) {
    AddCategory(QStringLiteral("Rent"));
    WhenModal(QStringLiteral("fmSetDBPassword"), [](QWidget* fm) {
        // The same password is typed into both fields, as the dialog requires to accept it.
        QTest::keyClicks(Child<QLineEdit>(fm, QStringLiteral("edPassword")), QStringLiteral("pw 1"));
        QTest::keyClicks(Child<QLineEdit>(fm, QStringLiteral("edConfirm")), QStringLiteral("pw 1"));
        QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btSet")), Qt::LeftButton);
    });
    window->mnSetPasswordClick();
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("New password has been set for current database.")});
    ASSERT_TRUE(dm->CheckConnection());
    // The file opens again under the new password and still has both categories.
    EXPECT_EQ(CategoryCount(), 2);
}

TEST_F(FileCommandsTest, RestoreBringsBackTheChosenCopy) {
    const QString folder = dir.filePath(QStringLiteral("backups")) + QLatin1Char('/');
    QDir().mkpath(folder);
    dm->BackupSettings().Location = folder;
    dm->WriteBackupSettings();
    // The backup is made directly through the data module, with its location already stored, so no
    // settings dialog appears.
    ASSERT_TRUE(dm->DoBackup(true));
    dm->InitData();
    // After the backup the live file holds two categories while the copy holds one, which tells
    // the two apart after the restore.
    AddCategory(QStringLiteral("Added after the backup"));
    ASSERT_EQ(CategoryCount(), 2);

    // value(0) is the first copy in the backups folder; an empty list would give the folder path
    // alone.
    AnswerFileDialog(QStringLiteral("dlgRestore"), folder + BackupCopies().value(0));
    window->mnRestoreClick();
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("The database was restored from selected source. "
                                                           "Previous database is moved to the Recycle Bin.")});
    ASSERT_TRUE(dm->CheckConnection());
    EXPECT_EQ(CategoryCount(), 1); // the copy had only the category of the fixture
}

TEST_F(FileCommandsTest, SaveCopyWritesTheCopyAndReopens) {
    const QString copy = dir.filePath(QStringLiteral("copy.qfdb"));
    AnswerFileDialog(QStringLiteral("dlgSaveCopy"), copy);
    window->mnSaveCopyClick();
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("The database copy was saved.")});
    EXPECT_TRUE(QFileInfo(copy).size() > 0);
    EXPECT_TRUE(dm->CheckConnection());
}

// Choosing the file that is open as the copy's target must not damage it.
TEST_F(FileCommandsTest, SaveCopyOntoTheOpenFileIsRefused) {
    const QString current = dm->CurrentBudgetFile()->FileName;
    AnswerFileDialog(QStringLiteral("dlgSaveCopy"), current);
    // The file dialog itself asks whether to replace the existing file.
    WhenModal(QStringLiteral("QMessageBox"), [](QWidget* box) {
        QTest::mouseClick(static_cast<QMessageBox*>(box)->button(QMessageBox::Yes), Qt::LeftButton);
    });
    window->mnSaveCopyClick();
    // The refusal is the last message, whatever came before it.
    EXPECT_EQ(prompt->messages.value(prompt->messages.size() - 1),
              QStringLiteral("The database copy was not completed."));
    // The open file still has content after the refused copy.
    EXPECT_TRUE(QFileInfo(current).size() > 0);
    EXPECT_TRUE(dm->CheckConnection());
}

TEST_F(FileCommandsTest, OpenManagerSwitchesToTheChosenFile) {
    const QString other = dir.filePath(QStringLiteral("other.qfdb"));
    ASSERT_TRUE(dm->CreateDataBaseFile(other));
    // The other file is appended to the list, so it is the last row the manager shows.
    dm->AppendBudgetFile(std::make_unique<TBudgetFile>(other, QStringLiteral("Other")));
    WhenModal(QStringLiteral("fmBudgetFileManager"), [](QWidget* fm) {
        auto* list = fm->findChild<QTableWidget*>(QStringLiteral("lvFiles"));
        list->selectRow(list->rowCount() - 1);
        QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btOpen")), Qt::LeftButton);
    });
    // The other file has no categories, so the window offers the initial set; closing it adds none.
    bool setupOffered = false;
    // This script is armed alongside the manager's, because switching to a file without categories
    // opens the initial setup dialog.
    WhenModal(QStringLiteral("TfmInitialSetup"), [&setupOffered](QWidget* fm) {
        setupOffered = true;
        static_cast<QDialog*>(fm)->reject();
    });
    window->mnOpenManagerClick();
    EXPECT_TRUE(setupOffered);
    ASSERT_NE(dm->CurrentBudgetFile(), nullptr);
    EXPECT_EQ(dm->CurrentBudgetFile()->FileName, other);
    EXPECT_TRUE(dm->CheckConnection());
    // The title follows the alias of the newly opened file.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Other - Quillfen"));
}

} // namespace
