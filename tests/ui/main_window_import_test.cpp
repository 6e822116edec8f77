// The main window's import commands: the Tools menu and the tab's button open the import window,
// the view moves to the last row stored, a dropped statement opens the window, an import is undone.

#include "main_window_fixture.h"

#include "ui/import/import_window.h"
#include "ui/main/main_window.h"
#include "ui/main/transactions_tab.h"

#include <QAction>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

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
    WhenModal(QStringLiteral("fmImportTransactions"), [](QWidget* w) {
        auto* fm = qobject_cast<TfmImportTransactions*>(w);
        ASSERT_NE(fm, nullptr);
        // The file was read when the window opened.
        QTRY_COMPARE(fm->Model()->rowCount(), 3);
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
    WhenModal(QStringLiteral("fmImportTransactions"), [](QWidget* w) {
        auto* fm = qobject_cast<TfmImportTransactions*>(w);
        QTRY_COMPARE(fm->Model()->rowCount(), 3);
        fm->btProceed->click();
    });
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
    WhenModal(QStringLiteral("fmImportTransactions"), [&opened](QWidget* w) {
        auto* fm = qobject_cast<TfmImportTransactions*>(w);
        QTRY_COMPARE(fm->Model()->rowCount(), 3);
        opened = true;
        fm->btCancel->click();
    });
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    QTRY_VERIFY(opened);
    EXPECT_EQ(Stored(), 0);
}

TEST_F(MainWindowImportTest, AStatementOnTheCommandLineOpensTheImportWindow) {
    const QString file = WriteStatement(OtherMonthDay());
    bool opened = false;
    WhenModal(QStringLiteral("fmImportTransactions"), [&opened, file](QWidget* w) {
        auto* fm = qobject_cast<TfmImportTransactions*>(w);
        EXPECT_EQ(fm->FileName(), file);
        opened = true;
        fm->btCancel->click();
    });
    window->OpenStatementFromArguments({QStringLiteral("quillfen"), QStringLiteral("--unknown"), file});
    QTRY_VERIFY(opened);
}

} // namespace
