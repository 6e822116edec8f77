/*
 * Drives the budget-file welcome dialog through doWelcome, in add and edit modes. A WhenModal
 * callback answers the modal window by picking an option, typing into the fields and pressing a
 * button. The parameterised table checks that Proceed runs its alias and file checks in a fixed
 * order and shows only the first failure, as an information message, while the dialog stays open.
 * Confirmed cases write the trimmed alias and file name back into the edited entry. The other
 * tests check what each mode preselects, when the backup field is visible, and what doWelcome
 * returns and leaves in its output arguments.
 */
#include "budget_file_fixture.h"
#include "modal_driver.h"

#include "ui/dialogs/welcome_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// One table row; each row edits the "Edited" entry, while "Home" is another entry, and home.qfdb,
// other.qfdb and edited.qfdb exist on disk.
struct CheckCase {
    const char* what;
    const char* option; // object name of the option button
    QString alias;
    QString file;     // inside the test folder; "$" = an absolute path left empty
    QString expected; // the message shown, empty when the dialog closes confirmed
};

// GoogleTest uses this overload to name a failing parameter by its description instead of printing
// the raw struct bytes.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.what;
}

class WelcomeChecks : public BudgetFileFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(WelcomeChecks, FirstFailedCheckIsShownAndKeepsTheDialogOpen) {
    const CheckCase& c = GetParam();
    MakeFile(QStringLiteral("home.qfdb"));
    MakeFile(QStringLiteral("other.qfdb"));
    MakeFile(QStringLiteral("edited.qfdb"));
    AddEntry(QStringLiteral("Home"), Path(QStringLiteral("home.qfdb")));
    TBudgetFile* edited = AddEntry(QStringLiteral("Edited"), Path(QStringLiteral("edited.qfdb")));
    // The path is typed with two leading spaces and one trailing space, so a confirmed case also
    // proves the dialog trims it: the stored FileName must equal Path(c.file) without spaces. An
    // empty file field stays empty.
    const QString fileName = c.file.isEmpty() ? QString() : QStringLiteral("  ") + Path(c.file) + QStringLiteral(" ");

    bool openAfterProceed = false;
    // Visibility is read right after Proceed. A visible dialog means a check failed, and Exit then
    // closes it so doWelcome returns.
    WhenModal(QStringLiteral("fmWelcome"), [&](QWidget* fm) {
        ClickIndicator(Child<QRadioButton>(fm, QString::fromLatin1(c.option)));
        auto* edDatabase = Child<QLineEdit>(fm, QStringLiteral("edDatabase"));
        auto* edAlias = Child<QLineEdit>(fm, QStringLiteral("edAlias"));
        edDatabase->clear();
        QTest::keyClicks(edDatabase, fileName);
        edAlias->clear();
        QTest::keyClicks(edAlias, c.alias);
        QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btProceed")), Qt::LeftButton);
        openAfterProceed = fm->isVisible();
        if (openAfterProceed)
            QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btExit")), Qt::LeftButton);
    });
    QString backup;
    // The entry is edited in place, so the checks below can see whether it changed.
    const int action = TfmWelcome::doWelcome(*dm, *edited, backup, TfmWelcome::dtEdit);

    // A confirmed case shows no message, stores the trimmed alias and file name, and returns a
    // positive action. A refused case shows one information message, returns waCancelled and
    // leaves the entry as it was.
    if (c.expected.isEmpty()) {
        EXPECT_FALSE(openAfterProceed) << c.what;
        EXPECT_TRUE(prompt->messages.isEmpty()) << c.what << ": " << prompt->messages.join(u'|').toStdString();
        EXPECT_EQ(edited->Alias, c.alias.trimmed()) << c.what;
        EXPECT_EQ(edited->FileName, Path(c.file)) << c.what;
        EXPECT_GT(action, 0);
    } else {
        EXPECT_TRUE(openAfterProceed) << c.what;
        ASSERT_EQ(prompt->messages.size(), 1) << c.what;
        EXPECT_EQ(prompt->messages[0], c.expected) << c.what;
        EXPECT_EQ(prompt->flagsShown[0], mb::ICONINFORMATION);
        EXPECT_EQ(action, TfmWelcome::waCancelled) << c.what;
        EXPECT_EQ(edited->Alias, QStringLiteral("Edited")) << c.what << ": cancel changes nothing";
        EXPECT_EQ(edited->FileName, Path(QStringLiteral("edited.qfdb")));
    }
}

// These texts are shared by the table and the restore test.
const QString kAliasUsed = QStringLiteral("This alias is already used for another file.");
const QString kFileUsed = QStringLiteral("This file name is already used for another file.");
const QString kExists = QStringLiteral("This file name already exists.");
const QString kNoFolder = QStringLiteral("Directory does not exist.");
const QString kMissing = QStringLiteral("This file name does not exist.");

// Order shown by the rows: alias used elsewhere (compared trimmed and regardless of case), then
// file used by another entry. After that, for create: the file already exists, then the folder is
// missing. For use: the file is missing, even when its folder is missing too. The entry's own
// alias and file are accepted.
INSTANTIATE_TEST_SUITE_P(
    InOrder, WelcomeChecks,
    ::testing::Values(
        CheckCase{"alias of another entry", "rbUseExisting", QStringLiteral(" Home "), QStringLiteral("other.qfdb"),
                  kAliasUsed},
        CheckCase{"alias is checked before the file name", "rbCreate", QStringLiteral("Home"),
                  QStringLiteral("home.qfdb"), kAliasUsed},
        CheckCase{"file of another entry", "rbUseExisting", QStringLiteral("New"), QStringLiteral("home.qfdb"),
                  kFileUsed},
        CheckCase{"file of another entry before exists", "rbCreate", QStringLiteral("New"), QStringLiteral("home.qfdb"),
                  kFileUsed},
        CheckCase{"create over an existing file", "rbCreate", QStringLiteral("New"), QStringLiteral("other.qfdb"),
                  kExists},
        CheckCase{"create in a missing folder", "rbCreate", QStringLiteral("New"), QStringLiteral("nowhere/new.qfdb"),
                  kNoFolder},
        CheckCase{"create without a file name", "rbCreate", QStringLiteral("New"), QString(), kNoFolder},
        CheckCase{"use a missing file", "rbUseExisting", QStringLiteral("New"), QStringLiteral("gone.qfdb"), kMissing},
        CheckCase{"use a missing file in a missing folder", "rbUseExisting", QStringLiteral("New"),
                  QStringLiteral("nowhere/gone.qfdb"), kMissing},
        CheckCase{"own alias and file are fine", "rbUseExisting", QStringLiteral("Edited"),
                  QStringLiteral("edited.qfdb"), QString()},
        // Aliases name sections of the settings file (backup history, remembered row), whose names
        // compare without regard to case: one differing only in case is in use.
        CheckCase{"aliases differ by case", "rbUseExisting", QStringLiteral(" home "), QStringLiteral("other.qfdb"),
                  kAliasUsed},
        CheckCase{"create a new file", "rbCreate", QStringLiteral("Fresh"), QStringLiteral("fresh.qfdb"), QString()}));

class WelcomeDialogTest : public BudgetFileFixture {};

// Add mode preselects Create, fills in the data module's proposed file name and alias, and hides
// the backup field. Escape cancels, and backup keeps "kept", which shows the argument is not
// written on cancel.
TEST_F(WelcomeDialogTest, AddProposesANewFileAndAliasWithCreateChosen) {
    const QString proposedFile = dm->GetNewBudgetFileName(false);
    const QString proposedAlias = dm->GetNewBudgetAlias();
    WhenModal(QStringLiteral("fmWelcome"), [&](QWidget* fm) {
        EXPECT_EQ(fm->windowTitle(), QStringLiteral("Add New File"));
        EXPECT_TRUE(Child<QRadioButton>(fm, QStringLiteral("rbCreate"))->isChecked());
        EXPECT_EQ(Child<QLineEdit>(fm, QStringLiteral("edDatabase"))->text(), proposedFile);
        EXPECT_EQ(Child<QLineEdit>(fm, QStringLiteral("edAlias"))->text(), proposedAlias);
        EXPECT_FALSE(Child<QLineEdit>(fm, QStringLiteral("edBackup"))->isVisible());
        QTest::keyClick(fm, Qt::Key_Escape);
    });
    TBudgetFile entry;
    QString backup = QStringLiteral("kept");
    EXPECT_EQ(TfmWelcome::doWelcome(*dm, entry, backup, TfmWelcome::dtAdd), TfmWelcome::waCancelled);
    EXPECT_TRUE(entry.FileName.isEmpty());
    EXPECT_EQ(backup, QStringLiteral("kept"));
}

// Edit mode shows the entry with Use chosen. Return presses Proceed, and with valid data doWelcome
// returns waUseExisting with no message.
TEST_F(WelcomeDialogTest, EditShowsTheEntryWithUseChosen) {
    const QString file = MakeFile(QStringLiteral("mine.qfdb"));
    TBudgetFile* entry = AddEntry(QStringLiteral("Mine"), file);
    WhenModal(QStringLiteral("fmWelcome"), [&](QWidget* fm) {
        EXPECT_EQ(fm->windowTitle(), QStringLiteral("Edit Existing File"));
        EXPECT_TRUE(Child<QRadioButton>(fm, QStringLiteral("rbUseExisting"))->isChecked());
        EXPECT_EQ(Child<QLineEdit>(fm, QStringLiteral("edDatabase"))->text(), file);
        EXPECT_EQ(Child<QLineEdit>(fm, QStringLiteral("edAlias"))->text(), QStringLiteral("Mine"));
        QTest::keyClick(fm, Qt::Key_Return); // Proceed is the default button
    });
    QString backup;
    EXPECT_EQ(TfmWelcome::doWelcome(*dm, *entry, backup, TfmWelcome::dtEdit), TfmWelcome::waUseExisting);
    EXPECT_TRUE(prompt->messages.isEmpty());
}

// Switching Restore, Use, Create, Restore gives visibility true, false, false, true, so the backup
// field is shown only while Restore is chosen. Proceed then returns waRestore, hands back the
// typed copy path in backup, and puts restored.qfdb, which does not exist yet, into the entry.
TEST_F(WelcomeDialogTest, BackupFieldOnlyForRestoreAndReturnedWithTheRestoreAction) {
    const QString copy = MakeFile(QStringLiteral("copy_backup.qfdb"));
    std::vector<bool> visibility;
    WhenModal(QStringLiteral("fmWelcome"), [&](QWidget* fm) {
        auto* edBackup = Child<QLineEdit>(fm, QStringLiteral("edBackup"));
        for (const char* option : {"rbRestore", "rbUseExisting", "rbCreate", "rbRestore"}) {
            ClickIndicator(Child<QRadioButton>(fm, QString::fromLatin1(option)));
            visibility.push_back(edBackup->isVisible());
        }
        QTest::keyClicks(edBackup, copy);
        auto* edDatabase = Child<QLineEdit>(fm, QStringLiteral("edDatabase"));
        edDatabase->setText(Path(QStringLiteral("restored.qfdb")));
        QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btProceed")), Qt::LeftButton);
    });
    TBudgetFile entry;
    QString backup;
    EXPECT_EQ(TfmWelcome::doWelcome(*dm, entry, backup, TfmWelcome::dtAdd), TfmWelcome::waRestore);
    EXPECT_EQ(visibility, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(backup, copy);
    EXPECT_EQ(entry.FileName, Path(QStringLiteral("restored.qfdb")));
}

// A backup copy that does not exist is refused with the missing-file message, and the dialog stays
// open until Exit cancels it.
TEST_F(WelcomeDialogTest, RestoreWithoutAnExistingCopyIsRefusedWithAMessage) {
    WhenModal(QStringLiteral("fmWelcome"), [&](QWidget* fm) {
        ClickIndicator(Child<QRadioButton>(fm, QStringLiteral("rbRestore")));
        Child<QLineEdit>(fm, QStringLiteral("edBackup"))->setText(Path(QStringLiteral("no_such_copy.qfdb")));
        Child<QLineEdit>(fm, QStringLiteral("edDatabase"))->setText(Path(QStringLiteral("restored.qfdb")));
        QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btProceed")), Qt::LeftButton);
        EXPECT_TRUE(fm->isVisible());
        QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btExit")), Qt::LeftButton);
    });
    TBudgetFile entry;
    QString backup;
    EXPECT_EQ(TfmWelcome::doWelcome(*dm, entry, backup, TfmWelcome::dtAdd), TfmWelcome::waCancelled);
    EXPECT_EQ(prompt->messages, QStringList{kMissing});
}

} // namespace
