// The main window's import commands: the Tools menu and the tab's button open the import window,
// the view moves to the last row stored, a dropped statement opens the window, an import is undone.

#include "main_window_fixture.h"

#include "ui/import/import_rows_model.h"
#include "ui/import/import_window.h"
#include "ui/main/main_window.h"
#include "ui/main/transactions_tab.h"

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

class MainWindowImportTest : public MainWindowTest {
protected:
    // A QIF statement of three purchases on three days from first.
    QString WriteStatement(const QDate& first) {
        const QString path = QDir(testenv::Home()).filePath(QStringLiteral("month.qif"));
        QString text = QStringLiteral("!Type:Bank\n");
        for (int day = 0; day < 3; ++day)
            text += QStringLiteral("D%1\nT-%2.00\nPShop %2\n^\n")
                        .arg(first.addDays(day).toString(QStringLiteral("MM/dd/yyyy")))
                        .arg(day + 1);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        return path;
    }
    // Runs action on the import window once it has read its file (it is disabled while it reads). A
    // window that never gets there is closed, and the test fails.
    static void WhenImportWindowReady(std::function<void(TfmImportTransactions*)> action) {
        auto* timer = new QTimer;
        auto polls = std::make_shared<int>(0);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, action, polls] {
            auto* fm = qobject_cast<TfmImportTransactions*>(QApplication::activeModalWidget());
            if (fm && fm->isEnabled() && fm->Model()->rowCount() > 0) {
                timer->stop();
                timer->deleteLater();
                action(fm);
                return;
            }
            if (++*polls > 1000) {
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "the import window did not show its rows";
                if (fm)
                    fm->reject();
            }
        });
        timer->start();
    }
    qint64 Stored() { return dm->GetOne(QStringLiteral("SELECT COUNT(*) FROM transactions")).toLongLong(); }
};

TEST_F(MainWindowImportTest, ImportCommandsAreOffered) {
    auto* import = window->findChild<QAction*>(QStringLiteral("mnImport"));
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isEnabled());
    EXPECT_TRUE(window->TransactionsTab()->btImport->isEnabled());
    EXPECT_NE(window->findChild<QAction*>(QStringLiteral("mnUndoImport")), nullptr);
    EXPECT_NE(window->findChild<QAction*>(QStringLiteral("mnCategoryRules")), nullptr);
    EXPECT_TRUE(window->acceptDrops());
}

TEST_F(MainWindowImportTest, ProceedStoresAndTheViewMovesToTheLastRow) {
    const QDate first = OtherMonthDay();
    const QString file = WriteStatement(first);
    WhenImportWindowReady([](TfmImportTransactions* fm) {
        // The file was read when the window opened.
        EXPECT_EQ(fm->Model()->rowCount(), 3);
        fm->btProceed->click();
    });
    window->ImportStatementFile(file);
    EXPECT_EQ(Stored(), 3);
    // The shown month is the one of the last row stored, and that row is current.
    EXPECT_LE(window->currentSDate, first.addDays(2));
    EXPECT_GE(window->currentEDate, first.addDays(2));
    EXPECT_EQ(dm->tmTransactions()->AsInteger(QStringLiteral("tid")),
              dm->GetOne(QStringLiteral("SELECT MAX(tid) FROM transactions")).toInt());

    // Undo, after the question is answered Yes.
    prompt.QueueAnswer(idbutton::YES);
    window->mnUndoImportClick();
    EXPECT_EQ(Stored(), 0);
    ASSERT_GE(prompt.messages.size(), 2);
    EXPECT_TRUE(prompt.messages[prompt.messages.size() - 2].contains(QStringLiteral("month.qif")));
    // Nothing left to undo.
    window->mnUndoImportClick();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("There is no import to undo."));
}

TEST_F(MainWindowImportTest, UndoAnsweredNoKeepsTheRows) {
    const QString file = WriteStatement(OtherMonthDay());
    WhenImportWindowReady([](TfmImportTransactions* fm) { fm->btProceed->click(); });
    window->ImportStatementFile(file);
    prompt.QueueAnswer(idbutton::NO);
    window->mnUndoImportClick();
    EXPECT_EQ(Stored(), 3);
}

TEST_F(MainWindowImportTest, ADroppedStatementOpensTheImportWindow) {
    const QString file = WriteStatement(OtherMonthDay());
    EXPECT_TRUE(TfmMain::IsStatementFile(file));
    EXPECT_FALSE(TfmMain::IsStatementFile(QDir(testenv::Home()).filePath(QStringLiteral("nothing.qif"))));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    bool opened = false;
    WhenImportWindowReady([&opened](TfmImportTransactions* fm) {
        EXPECT_EQ(fm->Model()->rowCount(), 3);
        opened = true;
        fm->btCancel->click();
    });
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)});
    EXPECT_FALSE(window->OpenDroppedStatement(&two)); // one file at a time
    EXPECT_TRUE(window->OpenDroppedStatement(&mime));
    for (int i = 0; i < 500 && !opened; ++i)
        QTest::qWait(10);
    EXPECT_TRUE(opened);
    EXPECT_EQ(Stored(), 0);
}

TEST_F(MainWindowImportTest, AStatementOnTheCommandLineOpensTheImportWindow) {
    const QString file = WriteStatement(OtherMonthDay());
    bool opened = false;
    WhenImportWindowReady([&opened, file](TfmImportTransactions* fm) {
        EXPECT_EQ(fm->FileName(), file);
        opened = true;
        fm->btCancel->click();
    });
    window->OpenStatementFromArguments({QStringLiteral("quillfen"), QStringLiteral("--unknown"), file});
    for (int i = 0; i < 500 && !opened; ++i)
        QTest::qWait(10);
    EXPECT_TRUE(opened);
}

// A statement handed over while a dialog is open (the start-up questions, a password prompt) is not
// dropped: it waits until the dialog has closed, and then its import window opens.
TEST_F(MainWindowImportTest, AStatementHandedOverWhileADialogIsOpenOpensOnceItCloses) {
    const QString file = WriteStatement(OtherMonthDay());
    QDialog question(window.get());
    question.setObjectName(QStringLiteral("startupQuestion"));
    bool waited = false;
    WhenModal(QStringLiteral("startupQuestion"), [this, file, &waited](QWidget* dialog) {
        window->OpenStatementFromArguments({QStringLiteral("quillfen"), file});
        // The file waits while the dialog is open; no import window comes on top of it.
        QTest::qWait(500);
        waited = QApplication::activeModalWidget() == dialog;
        static_cast<QDialog*>(dialog)->accept();
    });
    bool opened = false;
    WhenImportWindowReady([&opened, file](TfmImportTransactions* fm) {
        EXPECT_EQ(fm->FileName(), file);
        opened = true;
        fm->btCancel->click();
    });
    question.exec();
    EXPECT_TRUE(waited);
    for (int i = 0; i < 500 && !opened; ++i)
        QTest::qWait(10);
    EXPECT_TRUE(opened);
    EXPECT_EQ(Stored(), 0);
}

// Two statements handed over one after the other open one after the other, never one on top of the
// other.
TEST_F(MainWindowImportTest, StatementsHandedOverTogetherOpenInTurn) {
    const QString first = WriteStatement(OtherMonthDay());
    const QString second = QDir(testenv::Home()).filePath(QStringLiteral("second.qif"));
    QFile::remove(second);
    ASSERT_TRUE(QFile::copy(first, second));
    QStringList seen;
    std::function<void(TfmImportTransactions*)> answer = [&seen, &answer](TfmImportTransactions* fm) {
        seen << fm->FileName();
        fm->btCancel->click();
        if (seen.size() < 2)
            WhenImportWindowReady(answer);
    };
    WhenImportWindowReady(answer);
    window->OpenStatementFromArguments({QStringLiteral("quillfen"), first});
    window->OpenStatementFromArguments({QStringLiteral("quillfen"), second});
    for (int i = 0; i < 1000 && seen.size() < 2; ++i)
        QTest::qWait(10);
    EXPECT_EQ(seen, (QStringList{first, second}));
}

} // namespace
