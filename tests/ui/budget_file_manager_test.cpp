/*
 * Drives the budget-file manager dialog as a user would, starting each test from two known
 * entries, Home in row 0 and Work in row 1. RunManager opens the modal manager and hands it to a
 * callback that inspects or clicks its widgets. The test then checks the returned choice, the data
 * module's state and the aliases saved to the settings file. Each WhenModal handler is set up
 * before the action that opens its window, and nested dialogs such as the welcome dialog are
 * scripted inside the outer callback. Message boxes are answered from the fixture's ScriptedPrompt
 * queue.
 */
#include "budget_file_fixture.h"
#include "modal_driver.h"

#include "app/settings_store.h"
#include "ui/dialogs/budget_file_manager_dialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

namespace {

class BudgetFileManagerTest : public BudgetFileFixture {
protected:
    void SetUp() override {
        BudgetFileFixture::SetUp();
        // Start from a known list: two entries of this test, no default, no open file.
        dm->DBConnectionClose();
        dm->SetCurrentBudgetFile(nullptr);
        dm->ClearBudgetFiles();
        dm->SetDefaultBudgetFileName(nullptr);
        home = AddEntry(QStringLiteral("Home"), MakeFile(QStringLiteral("home.qfdb")));
        work = AddEntry(QStringLiteral("Work"), MakeFile(QStringLiteral("work.qfdb")));
        // Written to disk so that StoredAliases starts from exactly Home and Work.
        dm->SaveBudgetFiles();
    }

    // Runs the manager; during it, drive gets the window. Returns what the manager returns.
    TBudgetFile* RunManager(const std::function<void(QWidget*)>& drive) {
        // Registered before GetBudgetFile opens the window. If drive leaves the manager open,
        // Escape closes it, so GetBudgetFile returns.
        WhenModal(QStringLiteral("fmBudgetFileManager"), [drive](QWidget* fm) {
            drive(fm);
            if (fm->isVisible())
                QTest::keyClick(fm, Qt::Key_Escape);
        });
        return TfmBudgetFileManager::GetBudgetFile(*dm, dm->CurrentBudgetFile());
    }

    static void SelectRow(QWidget* fm, int row) { Child<QTableWidget>(fm, QStringLiteral("lvFiles"))->selectRow(row); }
    static void Click(QWidget* fm, const char* name) {
        QTest::mouseClick(Child<QAbstractButton>(fm, QString::fromLatin1(name)), Qt::LeftButton);
    }
    QStringList StoredAliases() const {
        // A separate store on the same ini file, so the check reads what the module wrote rather
        // than its in-memory list.
        TSettingsStore stored(dir.filePath(QStringLiteral("quillfen.ini")));
        QStringList aliases;
        // The count is under DBFiles and the aliases are zero-based under BudgetFile; Count 2
        // reads BudgetFile\0\Alias and BudgetFile\1\Alias.
        const int count = stored.ReadInteger(QStringLiteral("DBFiles\\Count"));
        for (int i = 0; i < count; ++i)
            aliases << stored.ReadUtf8Limited(QStringLiteral("BudgetFile\\%1\\Alias").arg(i));
        return aliases;
    }

    TBudgetFile* home = nullptr;
    TBudgetFile* work = nullptr;
};

TEST_F(BudgetFileManagerTest, ListsEntriesWithTheFirstSelected) {
    RunManager([](QWidget* fm) {
        EXPECT_EQ(fm->windowTitle(), QStringLiteral("Database File Manager"));
        auto* list = Child<QTableWidget>(fm, QStringLiteral("lvFiles"));
        ASSERT_EQ(list->rowCount(), 2);
        EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("Alias"));
        EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QStringLiteral("File Name"));
        EXPECT_EQ(list->columnWidth(0), 150);
        EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("Home"));
        EXPECT_EQ(list->item(1, 0)->text(), QStringLiteral("Work"));
        EXPECT_TRUE(list->item(1, 1)->text().endsWith(QStringLiteral("work.qfdb")));
        // With no selection, value(0) yields a default range whose topRow is -1, so this check
        // also fails when nothing is selected.
        EXPECT_EQ(list->selectedRanges().value(0).topRow(), 0);
        auto* ck = Child<QCheckBox>(fm, QStringLiteral("ckDefault"));
        EXPECT_TRUE(ck->isEnabled());
        EXPECT_FALSE(ck->isChecked());
        EXPECT_TRUE(Child<QPushButton>(fm, QStringLiteral("btOpen"))->isDefault());
    });
}

TEST_F(BudgetFileManagerTest, DefaultTickFollowsTheSelectionAndSetsOrClearsTheDefault) {
    RunManager([&](QWidget* fm) {
        auto* ck = Child<QCheckBox>(fm, QStringLiteral("ckDefault"));
        SelectRow(fm, 1);
        // Ticking the box while row 1 is selected makes Work's file the default.
        ClickIndicator(ck);
        EXPECT_EQ(dm->GetDefaultBudgetFileName(), work->FileName);
        // Changing rows re-reads the tick from the selected entry instead of keeping the previous
        // state.
        SelectRow(fm, 0);
        EXPECT_FALSE(ck->isChecked()) << "Home is not the default";
        SelectRow(fm, 1);
        EXPECT_TRUE(ck->isChecked()) << "Work is the default";
        // Unticking clears the default name entirely; no other entry takes over.
        ClickIndicator(ck);
        EXPECT_TRUE(dm->GetDefaultBudgetFileName().isEmpty());
        EXPECT_FALSE(dm->IsBudgetFileDefault(work));
    });
}

TEST_F(BudgetFileManagerTest, EmptyListDisablesTheDefaultBox) {
    // Only the in-memory list is emptied, and the manager lists what the module holds.
    dm->ClearBudgetFiles();
    RunManager([](QWidget* fm) {
        EXPECT_EQ(Child<QTableWidget>(fm, QStringLiteral("lvFiles"))->rowCount(), 0);
        EXPECT_FALSE(Child<QCheckBox>(fm, QStringLiteral("ckDefault"))->isEnabled());
        Click(fm, "btOpen"); // nothing selected: nothing happens
        EXPECT_TRUE(fm->isVisible());
    });
}

TEST_F(BudgetFileManagerTest, AddAppendsAConfirmedExistingFileAndSavesTheList) {
    const QString other = MakeFile(QStringLiteral("other.qfdb"));
    RunManager([&](QWidget* fm) {
        WhenModal(QStringLiteral("fmWelcome"), [&](QWidget* welcome) {
            ClickIndicator(Child<QRadioButton>(welcome, QStringLiteral("rbUseExisting")));
            Child<QLineEdit>(welcome, QStringLiteral("edDatabase"))->setText(other);
            // The alias is typed with spaces around it; the list and the saved settings show it
            // trimmed to Other.
            Child<QLineEdit>(welcome, QStringLiteral("edAlias"))->setText(QStringLiteral(" Other "));
            QTest::mouseClick(Child<QPushButton>(welcome, QStringLiteral("btProceed")), Qt::LeftButton);
        });
        Click(fm, "btAdd");
        auto* list = Child<QTableWidget>(fm, QStringLiteral("lvFiles"));
        ASSERT_EQ(list->rowCount(), 3);
        EXPECT_EQ(list->item(2, 0)->text(), QStringLiteral("Other"));
    });
    // The manager saved the new list itself, so the third alias is also found on disk.
    ASSERT_EQ(dm->BudgetFiles().size(), 3u);
    EXPECT_EQ(dm->BudgetFiles()[2]->FileName, other);
    EXPECT_EQ(StoredAliases(), (QStringList{QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("Other")}));
}

TEST_F(BudgetFileManagerTest, AddCancelledAddsNothing) {
    RunManager([&](QWidget* fm) {
        WhenModal(QStringLiteral("fmWelcome"), [](QWidget* welcome) {
            // Exit on the welcome dialog cancels the add, leaving both the list and the module
            // unchanged.
            QTest::mouseClick(Child<QPushButton>(welcome, QStringLiteral("btExit")), Qt::LeftButton);
        });
        Click(fm, "btAdd");
        EXPECT_EQ(Child<QTableWidget>(fm, QStringLiteral("lvFiles"))->rowCount(), 2);
    });
    EXPECT_EQ(dm->BudgetFiles().size(), 2u);
}

TEST_F(BudgetFileManagerTest, EditRenamesAndSaves) {
    RunManager([&](QWidget* fm) {
        SelectRow(fm, 1);
        // The welcome dialog opens on the selected entry, with that entry's alias already filled
        // in.
        WhenModal(QStringLiteral("fmWelcome"), [](QWidget* welcome) {
            auto* alias = Child<QLineEdit>(welcome, QStringLiteral("edAlias"));
            EXPECT_EQ(alias->text(), QStringLiteral("Work"));
            alias->setText(QStringLiteral("Office"));
            QTest::mouseClick(Child<QPushButton>(welcome, QStringLiteral("btProceed")), Qt::LeftButton);
        });
        Click(fm, "btEdit");
        EXPECT_EQ(Child<QTableWidget>(fm, QStringLiteral("lvFiles"))->item(1, 0)->text(), QStringLiteral("Office"));
    });
    EXPECT_EQ(StoredAliases(), (QStringList{QStringLiteral("Home"), QStringLiteral("Office")}));
}

// One removal scenario. The answer goes to the delete-the-file question, wasDefault makes Work the
// default first, and fileRemains is the expected state of work.qfdb afterwards.
struct RemoveCase {
    const char* what;
    int answer; // to "delete the file too?"
    bool wasDefault;
    bool fileRemains;
};

// gtest uses this to print the parameter in its messages, showing the case name instead of raw
// bytes.
void PrintTo(const RemoveCase& c, std::ostream* os) {
    *os << c.what;
}

class BudgetFileManagerRemove : public BudgetFileManagerTest, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(BudgetFileManagerRemove, RemovesTheEntryAndOnYesTheFile) {
    const RemoveCase& c = GetParam();
    // The path is read before removal, since the entry is gone from the module afterwards.
    const QString file = work->FileName;
    if (c.wasDefault)
        dm->SetDefaultBudgetFileName(work);
    // Work is made the open file so the test can check that removing it clears the current file
    // and drops the connection.
    dm->SetCurrentBudgetFile(work);
    // A single queued answer for the single question the removal asks.
    prompt->QueueAnswer(c.answer);
    RunManager([&](QWidget* fm) {
        SelectRow(fm, 1);
        Click(fm, "btRemove");
        EXPECT_EQ(Child<QTableWidget>(fm, QStringLiteral("lvFiles"))->rowCount(), 1);
    });
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral("Would you like also delete the budget file")}) << c.what;
    EXPECT_EQ(prompt->flagsShown.value(0), mb::YESNO | mb::ICONQUESTION);
    EXPECT_EQ(QFileInfo::exists(file), c.fileRemains) << c.what;
    EXPECT_EQ(dm->CurrentBudgetFile(), nullptr) << "the removed entry was the open file";
    EXPECT_FALSE(dm->CheckConnection());
    // The default ends empty in every case: Home never was the default, and removing Work clears
    // it when it was.
    EXPECT_TRUE(dm->GetDefaultBudgetFileName().isEmpty()) << c.what;
    EXPECT_EQ(StoredAliases(), QStringList{QStringLiteral("Home")});
}

INSTANTIATE_TEST_SUITE_P(Answers, BudgetFileManagerRemove,
                         ::testing::Values(RemoveCase{"keep the file", idbutton::NO, false, true},
                                           RemoveCase{"delete the file", idbutton::YES, false, false},
                                           RemoveCase{"default entry", idbutton::NO, true, true}));

TEST_F(BudgetFileManagerTest, OpeningAMissingFileSaysSoAndStays) {
    // The file is deleted from disk while its entry stays in the list.
    QFile::remove(home->FileName);
    TBudgetFile* chosen = RunManager([&](QWidget* fm) {
        SelectRow(fm, 0);
        Click(fm, "btOpen");
        // The missing-file error keeps the manager open, so the second choice, Work, is what the
        // run returns.
        EXPECT_TRUE(fm->isVisible());
        SelectRow(fm, 1);
        Click(fm, "btOpen");
    });
    EXPECT_EQ(prompt->messages, QStringList{QStringLiteral(
                                    "Selected budget file is missing. Please click the Edit button to locate it")});
    // The flags are ICONERROR alone, so the unscripted box gets the OK fallback.
    EXPECT_EQ(prompt->flagsShown.value(0), mb::ICONERROR);
    EXPECT_EQ(chosen, work);
}

TEST_F(BudgetFileManagerTest, DoubleClickOpensAndClosingChoosesNothing) {
    TBudgetFile* chosen = RunManager([](QWidget* fm) {
        auto* list = Child<QTableWidget>(fm, QStringLiteral("lvFiles"));
        const QRect cell = list->visualItemRect(list->item(1, 0));
        // The press selects the row first; the double click then opens Work and closes the
        // manager.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    });
    EXPECT_EQ(chosen, work);
    // A callback that does nothing lets Escape close the manager, which then returns nullptr.
    EXPECT_EQ(RunManager([](QWidget*) {}), nullptr);
}

} // namespace
