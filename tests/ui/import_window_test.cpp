// The statement import window driven offscreen: OFX, QIF in both date orders and CSV through the
// column configuration; rows imported before; learning; cancelling a long reading; undo.

#include "dialog_fixture.h"

#include "domain/statement_import.h"
#include "import/import_context.h"
#include "import/statement_reader.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/import/category_rules_dialog.h"
#include "ui/import/csv_config_dialog.h"
#include "ui/import/import_loading.h"
#include "ui/import/import_rows_model.h"
#include "ui/import/import_window.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

using uitest::BudgetFileTest;
using uitest::WhenModal;

// A credit-card OFX statement with three transactions: two debits (-19.99 and -5.00) and one
// credit of 350.00 named as a payment. The tests expect the payment to arrive unticked, so
// proceeding on a fresh budget stores two rows.
const char kCardOfx[] = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\n"
                        "CHARSET:1252\nCOMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n"
                        "<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                        "<CCSTMTRS><CURDEF>USD<CCACCTFROM><ACCTID>4111222233334444</CCACCTFROM><BANKTRANLIST>"
                        "<DTSTART>20240301<DTEND>20240331"
                        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240303<TRNAMT>-19.99<FITID>F-1<NAME>Pizza place"
                        "</STMTTRN>"
                        "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20240310<TRNAMT>350.00<FITID>F-2"
                        "<NAME>PAYMENT THANK YOU</STMTTRN>"
                        "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240312<TRNAMT>-5.00<FITID>F-3<NAME>Coffee</STMTTRN>"
                        "</BANKTRANLIST><LEDGERBAL><BALAMT>-100.00<DTASOF>20240331</LEDGERBAL></CCSTMTRS>"
                        "</CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";

// Four QIF bank entries with month-first dates. Rows 0 and 1 share the description "SHOP XYZ 123",
// which the learning and duplicate tests rely on. Rows 0 to 2 are expenses and row 3 is income.
const char kShopsQif[] = "!Type:Bank\n"
                         "D03/01/2024\nT-12.50\nPSHOP XYZ 123\n^\n"
                         "D03/02/2024\nT-7.00\nPSHOP XYZ 123\n^\n"
                         "D03/03/2024\nT-30.00\nPCity Water\n^\n"
                         "D03/04/2024\nT2500.00\nPPayroll ACME\n^\n";

class ImportWindowTest : public BudgetFileTest {
protected:
    void SetUp() override {
        // The base set-up runs first because it provides dm, which the settings write below needs.
        BudgetFileTest::SetUp();
        // The tests share one settings file: each starts with month-first dates.
        dm->Storage()->WriteInteger(TfmImportTransactions::kDateFormatSetting, 0);
    }
    QString WriteFile(const QString& name, const QByteArray& text) {
        // The file goes under the test home. Truncate makes a second write under the same name
        // replace the old text, as "shops.qif" does in several tests.
        const QString path = QDir(testenv::Home()).filePath(name);
        QFile file(path);
        // A failed open is reported with EXPECT, not ASSERT, so the path is still returned and the
        // test goes on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return path;
    }
    // Counts every row of the budget's transactions table, including hand-entered ones. This
    // differs from the window's own StoredCount, which counts only what that window stored.
    qint64 StoredCount() { return dm->GetOne(QStringLiteral("SELECT COUNT(*) FROM transactions")).toLongLong(); }
    static QList<bool> Ticks(const TfmImportTransactions& fm) {
        // The list follows the order of Import().Rows(), that is, the file's order, so {true,
        // false, true} reads row by row.
        QList<bool> ticks;
        for (const TImportRow& row : const_cast<TfmImportTransactions&>(fm).Import().Rows())
            ticks << row.Ticked;
        return ticks;
    }
    static QString Notes(TfmImportTransactions& fm, int row) {
        // Goes through the model's display data, so it yields what the view would show in the
        // notes column, not the raw field.
        return fm.Model()->index(row, TImportRowsModel::colNotes).data().toString();
    }

    // The dialog host of the windows (made once the budget file is open).
    IDialogHost& Host() {
        // Created on first use and then kept, so every window of one test gets the same host. It
        // has a null parent.
        if (!FHost)
            FHost = std::make_unique<TDefaultDialogHost>(*dm, nullptr);
        return *FHost;
    }

private:
    // Owned by the fixture. It outlives the windows, which are locals of the test bodies.
    std::unique_ptr<TDefaultDialogHost> FHost;
};

TEST_F(ImportWindowTest, RowModelPassesTheModelTester) {
    TfmImportTransactions fm(*dm, Host());
    // The tester is attached before loading, so the model's reset and row signals during LoadFile
    // are checked too. Fatal mode stops the test at the first breach.
    QAbstractItemModelTester tester(fm.Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    fm.LoadFile(WriteFile(QStringLiteral("card.ofx"), kCardOfx));
    ASSERT_EQ(fm.Model()->rowCount(), 3);
    EXPECT_EQ(fm.Model()->columnCount(), TImportRowsModel::colCount);
    EXPECT_EQ(fm.Model()->headerData(TImportRowsModel::colNotes, Qt::Horizontal).toString(), QStringLiteral("Notes"));
    // Unchecking through CheckStateRole on column 0 must reach the Ticked flag of the import row
    // behind it.
    fm.Model()->setData(fm.Model()->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_FALSE(fm.Import().Rows()[0].Ticked);
    // An empty path clears the list, leaving zero rows.
    fm.LoadFile(QString());
    EXPECT_EQ(fm.Model()->rowCount(), 0);
}

// The first window stores rows 0 and 2; the payment stays unticked. In the second window all three
// rows are known, so none is ticked. Select All only ticks rows not imported before, which ticks
// just the payment (row 1). Unticking it again and proceeding leaves the count at 2.
TEST_F(ImportWindowTest, OfxCardPaymentUntickedAndSecondImportFindsDuplicates) {
    const QString file = WriteFile(QStringLiteral("card.ofx"), kCardOfx);
    {
        TfmImportTransactions fm(*dm, Host());
        fm.LoadFile(file);
        ASSERT_EQ(fm.Model()->rowCount(), 3);
        // The card's payment arrives unticked; the purchases ticked.
        EXPECT_EQ(Ticks(fm), (QList<bool>{true, false, true}));
        // isVisibleTo(&fm) asks about visibility relative to the window, so the check holds
        // offscreen without showing it.
        EXPECT_FALSE(fm.laQIFDateFormat->isVisibleTo(&fm)); // OFX dates carry their order
        ASSERT_TRUE(fm.btProceedClick());
        EXPECT_EQ(fm.StoredCount(), 2);
        EXPECT_GT(fm.LastStoredId(), 0);
        // The last stored id is that of row 2 ("Coffee"), the last ticked row in file order.
        EXPECT_EQ(fm.LastStoredId(), fm.Import().Rows()[2].Transaction->Id);
    }
    // The window is destroyed at the end of the block; the count now comes from the database
    // alone.
    EXPECT_EQ(StoredCount(), 2);
    TfmImportTransactions again(*dm, Host());
    again.LoadFile(file);
    ASSERT_EQ(again.Model()->rowCount(), 3);
    EXPECT_EQ(Ticks(again), (QList<bool>{false, false, false}));
    const QModelIndex first = again.Model()->index(0, TImportRowsModel::colNotes);
    EXPECT_EQ(first.data(Qt::ToolTipRole).toString(), QStringLiteral("This transaction is already imported"));
    EXPECT_TRUE(first.data(Qt::ForegroundRole).isValid());
    // "Select All" off and on again leaves the rows imported before unticked, the payment ticked.
    again.ckSelectAll->setChecked(false);
    again.ckSelectAllClick();
    again.ckSelectAll->setChecked(true);
    again.ckSelectAllClick();
    EXPECT_EQ(Ticks(again), (QList<bool>{false, true, false}));
    again.Model()->SetTicked(1, false);
    ASSERT_TRUE(again.btProceedClick());
    EXPECT_EQ(StoredCount(), 2);
}

// One case of the date order test: a date text that both entries of the file use, the order index
// stored before the window opens, the date expected in row 0, and the index expected afterwards.
// Index 0 is month-first and 1 is day-first.
struct QifDateCase {
    const char* text; // the date as the file writes it
    int orderChosen;  // the window's date order before reading
    QDate expected;
    int orderAfter; // the order in force after reading (and saved on closing)
};

class QifDateOrderTest : public ImportWindowTest, public ::testing::WithParamInterface<QifDateCase> {};

TEST_P(QifDateOrderTest, ReadsTheDateAndKeepsTheOrderThatFits) {
    const QifDateCase& c = GetParam();
    const QString file =
        WriteFile(QStringLiteral("dates.qif"),
                  QByteArray("!Type:Bank\nD") + c.text + "\nT-1.00\nPOne\n^\nD" + c.text + "\nT-2.00\nPTwo\n^\n");
    // Written before the window is built, because the window takes its order from this setting
    // when constructed (checked just below).
    dm->Storage()->WriteInteger(TfmImportTransactions::kDateFormatSetting, c.orderChosen);
    {
        TfmImportTransactions fm(*dm, Host());
        ASSERT_EQ(fm.DateOrderIndex(), c.orderChosen);
        fm.LoadFile(file);
        ASSERT_EQ(fm.Model()->rowCount(), 2);
        EXPECT_EQ(fm.Import().Rows()[0].Transaction->Date, c.expected);
        EXPECT_EQ(fm.DateOrderIndex(), c.orderAfter);
        EXPECT_TRUE(fm.cbQIFDateFormat->isVisibleTo(&fm));
    }
    // Read after the window's scope closes, since the order in force is saved on closing.
    EXPECT_EQ(dm->Storage()->ReadInteger(TfmImportTransactions::kDateFormatSetting), c.orderAfter);
}

// "03/04/2024" fits both orders, so the chosen order is kept: 0 gives March 4 and 1 gives April 3.
// "25/04/2024" cannot be month-first (month 25), so order 0 switches to 1 and gives April 25.
// "04/25/2024" cannot be day-first, so order 1 switches to 0.
INSTANTIATE_TEST_SUITE_P(BothOrders, QifDateOrderTest,
                         ::testing::Values(QifDateCase{"03/04/2024", 0, QDate(2024, 3, 4), 0},
                                           QifDateCase{"03/04/2024", 1, QDate(2024, 4, 3), 1},
                                           QifDateCase{"25/04/2024", 0, QDate(2024, 4, 25), 1},
                                           QifDateCase{"04/25/2024", 1, QDate(2024, 4, 25), 0}));

TEST_F(ImportWindowTest, CsvGoesThroughTheConfigurationAndTheLayoutIsRemembered) {
    const QString file = WriteFile(QStringLiteral("bank.csv"), "Booked;Text;Out;In;Ref\n"
                                                               "25/03/2024;Bakery;3,50;;R1\n"
                                                               "26/03/2024;Salary;;1000,00;R2\n");
    // The handler is registered before LoadFile, because LoadFile opens the configuration as a
    // modal dialog and blocks until it closes.
    WhenModal<TfmCSVConfig>([](TfmCSVConfig* config) {
        ASSERT_EQ(config->cbColumns.size(), 5);
        // The semicolon separator is detected from the file itself.
        EXPECT_EQ(config->cbFieldSeparator->currentText(), QStringLiteral(";"));
        // Nothing in this header names a date or amounts the reader's way: the user says what is what.
        config->SetRole(0, TfmCSVConfig::roDate);
        config->SetRole(1, TfmCSVConfig::roPayee);
        config->SetRole(2, TfmCSVConfig::roDebit);
        config->SetRole(3, TfmCSVConfig::roCredit);
        config->SetRole(4, TfmCSVConfig::roIgnore);
        // The date order is picked by its item data "d/m/y", not by its position in the box.
        config->cbDateOrder->setCurrentIndex(config->cbDateOrder->findData(QStringLiteral("d/m/y")));
        // The preview is rebuilt by hand so that it reflects the roles just set. It shows the two
        // data rows without the header.
        config->UpdatePreview();
        ASSERT_EQ(config->grPreview->rowCount(), 2);
        EXPECT_EQ(config->grPreview->item(0, 1)->text(), QStringLiteral("Bakery"));
        EXPECT_TRUE(config->btProceedClick());
    });
    TfmImportTransactions fm(*dm, Host());
    fm.LoadFile(file);
    ASSERT_EQ(fm.Model()->rowCount(), 2);
    const TTransaction& bakery = *fm.Import().Rows()[0].Transaction;
    EXPECT_EQ(bakery.Date, QDate(2024, 3, 25));
    // "3,50" is read with a decimal comma as 3.5. The empty "In" field leaves AmountIn unset for
    // that row.
    EXPECT_DOUBLE_EQ(bakery.AmountOut, 3.5);
    EXPECT_DOUBLE_EQ(fm.Import().Rows()[1].Transaction->AmountIn, 1000.0);
    // The day-first order chosen in the configuration becomes the window's date order (index 1).
    EXPECT_EQ(fm.DateOrderIndex(), 1);

    // The next file with the same header opens configured as the user left it.
    WhenModal<TfmCSVConfig>([](TfmCSVConfig* config) {
        EXPECT_EQ(config->Role(0), TfmCSVConfig::roDate);
        EXPECT_EQ(config->Role(2), TfmCSVConfig::roDebit);
        EXPECT_EQ(config->Role(3), TfmCSVConfig::roCredit);
        EXPECT_EQ(config->Role(4), TfmCSVConfig::roIgnore);
        EXPECT_EQ(config->cbDateOrder->currentData().toString(), QStringLiteral("d/m/y"));
        config->reject();
    });
    // The second file reuses the same header, which is what brings back the saved layout.
    fm.LoadFile(WriteFile(QStringLiteral("bank2.csv"), "Booked;Text;Out;In;Ref\n01/04/2024;Shop;1,00;;R9\n"));
    // Cancelling the configuration reads nothing.
    EXPECT_EQ(fm.Model()->rowCount(), 0);
}

TEST_F(ImportWindowTest, CsvConfigurationRefusesProceedWithoutDateOrAmount) {
    const QString file = WriteFile(QStringLiteral("plain.csv"), "Date,Description,Amount\n03/01/2024,Shop,-1.00\n");
    // Built directly with the file, the storage and "m/d/y" as the starting order. Prepare must
    // succeed before roles can be read.
    TfmCSVConfig config(file, dm->Storage(), QStringLiteral("m/d/y"));
    ASSERT_TRUE(config.Prepare());
    // The header's names are recognised.
    EXPECT_EQ(config.Role(0), TfmCSVConfig::roDate);
    EXPECT_EQ(config.Role(1), TfmCSVConfig::roPayee);
    EXPECT_EQ(config.Role(2), TfmCSVConfig::roAmount);
    // Without an amount column the configuration refuses to proceed; the next step shows the same
    // for a missing date column.
    config.SetRole(2, TfmCSVConfig::roIgnore);
    EXPECT_FALSE(config.btProceedClick());
    config.SetRole(2, TfmCSVConfig::roAmount);
    config.SetRole(0, TfmCSVConfig::roIgnore);
    EXPECT_FALSE(config.btProceedClick());
    // Choosing a role for a second column takes it from the first.
    config.SetRole(1, TfmCSVConfig::roDate);
    // The date role moves to column 0 and column 1 drops back to ignore, so exactly one column
    // holds the role.
    config.SetRole(0, TfmCSVConfig::roDate);
    EXPECT_EQ(config.Role(1), TfmCSVConfig::roIgnore);
    EXPECT_TRUE(config.btProceedClick());
}

TEST_F(ImportWindowTest, LearnedCategoryIsSuggestedOnTheNextFile) {
    // The category id is kept to find the matching menu action and to compare rows.
    const int groceries = AddCategory(QStringLiteral("Groceries"), ctExpenseCategory);
    {
        TfmImportTransactions fm(*dm, Host());
        fm.LoadFile(WriteFile(QStringLiteral("shops.qif"), kShopsQif));
        ASSERT_EQ(fm.Model()->rowCount(), 4);
        ASSERT_EQ(Notes(fm, 0), QStringLiteral("SHOP XYZ 123"));
        // From the popup, on the first row: the row with the same description gets it too.
        fm.lvImport->selectRow(0);
        // The returned menu is owned by the caller, here through unique_ptr. Each action carries a
        // category id in its data.
        std::unique_ptr<QMenu> menu(fm.BuildCategoryMenu({0}));
        QAction* item = nullptr;
        for (QAction* a : menu->actions())
            if (a->data().toInt() == groceries)
                item = a;
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(fm.Import().Rows()[0].Transaction->Category, groceries);
        EXPECT_EQ(fm.Import().Rows()[1].Transaction->Category, groceries);
        // Row 2 ("City Water") has another description, so it keeps no category (0).
        EXPECT_EQ(fm.Import().Rows()[2].Transaction->Category, 0);
        EXPECT_EQ(fm.Model()->index(1, TImportRowsModel::colCategory).data().toString(), QStringLiteral("Groceries"));
        // Rejecting stores nothing, yet the pattern learned from the menu choice persists for the
        // next window.
        fm.reject();
    }
    // Nothing was stored, but the pattern was learned.
    EXPECT_EQ(StoredCount(), 0);
    TfmImportTransactions next(*dm, Host());
    // The description differs in case and holds extra words around "shop xyz 123". It still
    // receives the learned category, while "Elsewhere" gets none.
    next.LoadFile(WriteFile(QStringLiteral("next.qif"), "!Type:Bank\nD04/01/2024\nT-3.00\nPcard payment shop xyz 123 "
                                                        "ref 9\n^\nD04/02/2024\nT-4.00\nPElsewhere\n^\n"));
    ASSERT_EQ(next.Model()->rowCount(), 2);
    EXPECT_EQ(next.Import().Rows()[0].Transaction->Category, groceries);
    EXPECT_EQ(next.Import().Rows()[1].Transaction->Category, 0);
}

TEST_F(ImportWindowTest, ACategoryForTheSameDescriptionNeverTicksARowImportedBefore) {
    const int groceries = AddCategory(QStringLiteral("Groceries"), ctExpenseCategory);
    {
        TfmImportTransactions fm(*dm, Host());
        fm.LoadFile(WriteFile(QStringLiteral("shops.qif"), kShopsQif));
        // All four rows are stored first, so they count as imported before in the next window.
        ASSERT_TRUE(fm.btProceedClick());
    }
    TfmImportTransactions fm(*dm, Host());
    fm.LoadFile(
        WriteFile(QStringLiteral("more.qif"), QByteArray(kShopsQif) + "D03/09/2024\nT-4.00\nPSHOP XYZ 123\n^\n"));
    ASSERT_EQ(fm.Model()->rowCount(), 5);
    EXPECT_EQ(Ticks(fm), (QList<bool>{false, false, false, false, true}));
    // With true as the third argument, rows 0 and 1, which have the same description, also get the
    // category, but their ticks stay off.
    fm.SetRowsCategory({4}, groceries, true);
    for (int row : {0, 1, 4})
        EXPECT_EQ(fm.Import().Rows()[static_cast<size_t>(row)].Transaction->Category, groceries) << row;
    EXPECT_EQ(Ticks(fm), (QList<bool>{false, false, false, false, true}));
    // Chosen by the user himself, a row imported before is still not ticked for him.
    fm.SetRowsCategory({0}, groceries, false);
    EXPECT_FALSE(fm.Import().Rows()[0].Ticked);
    ASSERT_TRUE(fm.btProceedClick());
    // Four rows from before plus the one new row gives five.
    EXPECT_EQ(StoredCount(), 5);
}

TEST_F(ImportWindowTest, WithLearnUntickedNothingIsLearned) {
    const int groceries = AddCategory(QStringLiteral("Groceries"), ctExpenseCategory);
    TfmImportTransactions fm(*dm, Host());
    fm.LoadFile(WriteFile(QStringLiteral("shops.qif"), kShopsQif));
    // With Learn off, setting a category on row 2 changes only that row.
    fm.ckLearn->setChecked(false);
    fm.SetRowsCategory({2}, groceries, false);
    EXPECT_EQ(fm.Import().Rows()[2].Transaction->Category, groceries);
    // Patterns are reloaded from the database so the search sees what was actually stored.
    dm->LoadCategoryImportPatterns();
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("City Water")), 0);
}

// A QIF statement long enough that the reading is still running when Cancel is pressed.
QByteArray LongQif(int rows) {
    QByteArray text("!Type:Bank\n");
    // Each entry is under 40 bytes for row numbers up to six digits, so the reserve avoids
    // regrowing.
    text.reserve(rows * 40);
    for (int i = 0; i < rows; ++i)
        text += "D03/01/2024\nT-1.00\nPRow " + QByteArray::number(i) + "\n^\n";
    return text;
}

TEST_F(ImportWindowTest, CancelDuringALongFileStoresNothing) {
    // With 400000 entries the reading is still running when the handler presses Cancel.
    const QString file = WriteFile(QStringLiteral("long.qif"), LongQif(400000));
    const int delay = TfmImportLoading::ShowDelay();
    // Zero delay makes the progress dialog appear at once. The delay is static, so it is restored
    // afterwards for other tests.
    TfmImportLoading::SetShowDelay(0);
    bool cancelled = false;
    WhenModal<TfmImportLoading>([&cancelled](TfmImportLoading* loading) {
        loading->btCancel->click();
        cancelled = true;
    });
    TfmImportTransactions fm(*dm, Host());
    fm.LoadFile(file);
    TfmImportLoading::SetShowDelay(delay);
    ASSERT_TRUE(cancelled);
    EXPECT_TRUE(fm.LoadCancelled());
    // A cut-off statement is not offered for storing.
    EXPECT_EQ(fm.Model()->rowCount(), 0);
    // Proceeding on the empty list reports success and stores nothing.
    EXPECT_TRUE(fm.btProceedClick());
    EXPECT_EQ(StoredCount(), 0);
}

// The Source page takes the file's text a piece at a time after the rows are listed; in the end it
// holds the whole (short) file.
TEST_F(ImportWindowTest, TheSourcePageShowsTheFile) {
    const QByteArray text = LongQif(5000); // about 150 KB: several pieces
    TfmImportTransactions fm(*dm, Host());
    fm.LoadFile(WriteFile(QStringLiteral("source.qif"), text));
    ASSERT_EQ(fm.Model()->rowCount(), 5000);
    // Waits at most 200 × 10 ms, or 2 s, for the text to arrive. The +1 tolerates a one-character
    // difference such as a final newline, which the trimmed comparison below also ignores.
    for (int i = 0; i < 200 && fm.meFileSource->toPlainText().size() + 1 < text.size(); ++i)
        QTest::qWait(10);
    EXPECT_EQ(fm.meFileSource->toPlainText().trimmed(), QString::fromUtf8(text).trimmed());
    // Another file replaces it.
    fm.LoadFile(WriteFile(QStringLiteral("card.ofx"), kCardOfx));
    // The same wait, this time until the OFX text has replaced the QIF text.
    for (int i = 0; i < 200 && !fm.meFileSource->toPlainText().startsWith(QLatin1String("OFXHEADER")); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(fm.meFileSource->toPlainText().startsWith(QLatin1String("OFXHEADER")));
    EXPECT_FALSE(fm.meFileSource->toPlainText().contains(QLatin1String("!Type:Bank")));
}

// Cancel in the progress window of a long store rolls the whole store back: nothing is stored and
// the window stays open with its rows.
TEST_F(ImportWindowTest, CancelWhileStoringStoresNothing) {
    TfmImportTransactions fm(*dm, Host());
    // 60000 rows make the store long enough for the progress dialog to be cancelled mid-way.
    fm.LoadFile(WriteFile(QStringLiteral("long.qif"), LongQif(60000)));
    ASSERT_EQ(fm.Model()->rowCount(), 60000);
    const int delay = TfmImportLoading::ShowDelay();
    TfmImportLoading::SetShowDelay(0);
    bool cancelled = false;
    WhenModal<TfmImportLoading>([&cancelled](TfmImportLoading* storing) {
        // Storing reuses the loading dialog, with a progress line that starts "Stored so far:".
        EXPECT_TRUE(storing->laProgress->text().startsWith(QLatin1String("Stored so far:")));
        storing->btCancel->click();
        cancelled = true;
    });
    // A cancelled store makes btProceedClick return false.
    EXPECT_FALSE(fm.btProceedClick());
    TfmImportLoading::SetShowDelay(delay);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(StoredCount(), 0);
    // The rollback covers the import batch record as well as the transactions.
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT COUNT(*) FROM import_batches")).toInt(), 0);
    EXPECT_EQ(fm.StoredCount(), 0);
    EXPECT_EQ(fm.Model()->rowCount(), 60000);
    // The window is enabled again with its rows intact, so proceeding once more stores all 60000.
    EXPECT_TRUE(fm.isEnabled());
    // Proceed again stores every row.
    EXPECT_TRUE(fm.btProceedClick());
    EXPECT_EQ(StoredCount(), 60000);
}

TEST_F(ImportWindowTest, UndoRemovesExactlyTheRowsOfTheImport) {
    // Dated 2024-03-01 with 99.0, it has the same description as a QIF row but not its amount, so
    // it is neither linked nor removed by the undo.
    const int handEntered = AddTransaction(QDate(2024, 3, 1), ttExpense, 0, 99.0, QStringLiteral("SHOP XYZ 123"));
    TfmImportTransactions first(*dm, Host());
    first.LoadFile(WriteFile(QStringLiteral("card.ofx"), kCardOfx));
    ASSERT_TRUE(first.btProceedClick());
    TfmImportTransactions second(*dm, Host());
    second.LoadFile(WriteFile(QStringLiteral("shops.qif"), kShopsQif));
    ASSERT_TRUE(second.btProceedClick());
    // One hand-entered row, plus two from the OFX, plus four from the QIF, gives 7.
    ASSERT_EQ(StoredCount(), 1 + 2 + 4);
    const std::vector<TImportBatch> batches = dm->ImportBatches();
    ASSERT_EQ(batches.size(), 2u);
    // ImportBatches lists the newest batch first, so index 0 is the QIF import.
    EXPECT_EQ(batches[0].Id, second.Import().Batch());
    EXPECT_EQ(batches[0].Rows, 4);
    EXPECT_TRUE(batches[0].Source.endsWith(QStringLiteral("shops.qif")));
    // UndoImportBatch returns the number of rows it removed.
    EXPECT_EQ(dm->UndoImportBatch(batches[0].Id), 4);
    EXPECT_EQ(StoredCount(), 1 + 2);
    EXPECT_EQ(dm->GetOne(QStringLiteral("SELECT COUNT(*) FROM transactions WHERE tid = :tid"), QString(),
                         {{":tid", handEntered}})
                  .toInt(),
              1);
    ASSERT_EQ(dm->ImportBatches().size(), 1u);
    // A batch already undone removes nothing and returns 0.
    EXPECT_EQ(dm->UndoImportBatch(batches[0].Id), 0); // gone already
    EXPECT_EQ(dm->UndoImportBatch(batches[1].Id), 2);
    EXPECT_EQ(StoredCount(), 1);
    EXPECT_TRUE(dm->ImportBatches().empty());
}

TEST_F(ImportWindowTest, AMatchWithAHandEnteredTransactionIsLinkedInsteadOfDuplicated) {
    // 12.5 on 03/03 matches the QIF's -12.50 on 03/01, two days apart.
    const int byHand = AddTransaction(QDate(2024, 3, 3), ttExpense, 0, 12.5, QStringLiteral("bakery by hand"));
    // Outside the three days: no match.
    const int tooFar = AddTransaction(QDate(2024, 3, 8), ttExpense, 0, 7.0, QStringLiteral("too far"));
    {
        TfmImportTransactions fm(*dm, Host());
        fm.LoadFile(WriteFile(QStringLiteral("shops.qif"), kShopsQif));
        ASSERT_EQ(fm.Model()->rowCount(), 4);
        const TImportRow& first = fm.Import().Rows()[0];
        EXPECT_EQ(first.MatchId, byHand);
        EXPECT_EQ(fm.Import().Rows()[1].MatchId, 0);
        // The matched row arrives unticked; the other three are ticked.
        EXPECT_EQ(Ticks(fm), (QList<bool>{false, true, true, true}));
        const QModelIndex link = fm.Model()->index(0, TImportRowsModel::colLink);
        EXPECT_TRUE(link.data().toString().startsWith(QStringLiteral("matches ")))
            << link.data().toString().toStdString();
        EXPECT_TRUE(link.data().toString().endsWith(QStringLiteral(", bakery by hand")));
        EXPECT_EQ(link.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        EXPECT_FALSE(fm.lvImport->isColumnHidden(TImportRowsModel::colLink));
        // Checking the link column asks the store to link row 0 to the hand-entered transaction
        // instead of adding it.
        ASSERT_TRUE(fm.Model()->setData(link, Qt::Checked, Qt::CheckStateRole));
        ASSERT_TRUE(fm.btProceedClick());
        // Rows 1 to 3 are stored, and row 0 becomes one link.
        EXPECT_EQ(fm.StoredCount(), 3);
        EXPECT_EQ(fm.Import().Linked(), 1);
    }
    // Two hand-entered rows plus three stored ones gives five.
    EXPECT_EQ(StoredCount(), 2 + 3);
    // The transaction entered by hand now carries the bank's key and date.
    EXPECT_EQ(dm->GetOneDate(QStringLiteral("SELECT tdate FROM transactions WHERE tid = :tid"), QString(),
                             {{":tid", byHand}}),
              QDate(2024, 3, 1));
    EXPECT_TRUE(
        dm->GetOne(QStringLiteral("SELECT reference FROM transactions WHERE tid = :tid"), QString(), {{":tid", byHand}})
            .toString()
            .startsWith(Tdm::DigestKeyPrefix()));
    // The unmatched hand-entered row keeps an empty reference.
    EXPECT_TRUE(
        dm->GetOne(QStringLiteral("SELECT reference FROM transactions WHERE tid = :tid"), QString(), {{":tid", tooFar}})
            .toString()
            .isEmpty());
    // Read again, the linked line is one imported before.
    TfmImportTransactions again(*dm, Host());
    again.LoadFile(WriteFile(QStringLiteral("shops.qif"), kShopsQif));
    ASSERT_EQ(again.Model()->rowCount(), 4);
    EXPECT_EQ(again.Import().Rows()[0].Status, TImportStatus::Duplicate);
    EXPECT_EQ(again.Import().Rows()[0].MatchId, 0);
    // Undoing the import leaves the linked transaction in place.
    ASSERT_EQ(dm->ImportBatches().size(), 1u);
    // The undo removes only the three inserted rows; the linked hand-entered transaction stays,
    // leaving 2.
    EXPECT_EQ(dm->UndoImportBatch(dm->ImportBatches().front().Id), 3);
    EXPECT_EQ(StoredCount(), 2);
}

TEST_F(ImportWindowTest, CategoryRulesAreReorderedEditedAndDeleted) {
    const int groceries = AddCategory(QStringLiteral("Groceries"), ctExpenseCategory);
    const int eating = AddCategory(QStringLiteral("Eating"), ctExpenseCategory);
    dm->LoadCategoryImportPatterns();
    dm->LearnImportPattern(QStringLiteral("shop"), groceries);
    dm->LearnImportPattern(QStringLiteral("shop xyz"), eating);
    dm->LearnImportPattern(QStringLiteral("aldi"), groceries);
    // "shop" was learned first and is tried first, so it wins over the longer "shop xyz".
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("SHOP XYZ 1")), groceries); // the older one first

    TfmCategoryRules fm(*dm);
    ASSERT_EQ(fm.grRules->rowCount(), 3);
    fm.grRules->setCurrentCell(1, 0);
    // Moving row 1 up gives the order shop xyz, shop, aldi. Deleting row 2 then removes aldi.
    fm.MoveCurrent(-1);
    fm.grRules->setCurrentCell(2, 0);
    fm.DeleteCurrent();
    // Blanks around the edited text are dropped, and the pattern is stored in upper case as
    // "SHOP".
    fm.grRules->item(1, 0)->setText(QStringLiteral("  shop  "));
    ASSERT_TRUE(fm.btOkClick());

    const TCategoryImportPatterns& patterns = dm->CategoryImportPatterns();
    ASSERT_EQ(patterns.Count(), 2);
    EXPECT_EQ(patterns.Item(0).Pattern, QStringLiteral("SHOP XYZ"));
    EXPECT_EQ(patterns.Item(1).Pattern, QStringLiteral("SHOP"));
    // With "SHOP XYZ" now first, the same search returns the other category. The deleted aldi
    // pattern matches nothing.
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("SHOP XYZ 1")), eating);
    EXPECT_EQ(dm->SearchImportPattern(QStringLiteral("ALDI")), 0);
    // A pattern learned afterwards is tried after the ones the user ordered.
    dm->LearnImportPattern(QStringLiteral("bakery"), groceries);
    // A reload after learning shows the new pattern appended at the end.
    dm->LoadCategoryImportPatterns();
    ASSERT_EQ(dm->CategoryImportPatterns().Count(), 3);
    EXPECT_EQ(dm->CategoryImportPatterns().Item(2).Pattern, QStringLiteral("BAKERY"));
    EXPECT_EQ(dm->CategoryImportPatterns().Item(0).Pattern, QStringLiteral("SHOP XYZ"));
}

// Every OFX and QIF statement of the shared corpus reaches the window with all the rows its reader
// hands over, and a second reading finds each stored row again.
TEST_F(ImportWindowTest, CorpusStatementsReachTheListWhole) {
    const QString corpus = testenv::SharedDir() + QStringLiteral("/corpus/statements");
    // The corpus is optional, so the test is skipped when its expected.tsv is absent.
    if (!QFileInfo::exists(corpus + QStringLiteral("/expected.tsv")))
        GTEST_SKIP() << "statement corpus not found: expected at " << corpus.toStdString();
    int files = 0;
    for (const char* folder : {"ofx", "qif"}) {
        const QDir dir(corpus + u'/' + QString::fromLatin1(folder));
        for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::Name)) {
            // Files of a kind the reader does not know are not counted.
            if (StatementKindForFile(info.fileName()) == skUnknown)
                continue;
            SCOPED_TRACE(info.fileName().toStdString());
            TImportContext context;
            TImportOptions options;
            // A direct reading with default context and options gives the row count the window
            // must show. A failed reading means zero rows are expected.
            const TImportResult direct = ReadStatementFile(info.filePath(), context, options);
            // The window starts with the same date order as the direct reading.
            dm->Storage()->WriteInteger(TfmImportTransactions::kDateFormatSetting, 0);
            TfmImportTransactions fm(*dm, Host());
            fm.LoadFile(info.filePath());
            const int expected = direct.Ok ? static_cast<int>(direct.Transactions.size()) : 0;
            EXPECT_EQ(fm.Model()->rowCount(), expected);
            ++files;
            // A file with no rows, or one whose store failed, is not read a second time.
            if (fm.Model()->rowCount() == 0 || !fm.btProceedClick())
                continue;
            TfmImportTransactions again(*dm, Host());
            again.LoadFile(info.filePath());
            ASSERT_EQ(again.Model()->rowCount(), expected);
            // Rows stored before arrive unticked; so do the ones left unticked the first time.
            EXPECT_EQ(again.Model()->TickedCount(), 0);
        }
    }
    // More than 20 files must have been read, so an emptied corpus folder cannot pass unnoticed.
    EXPECT_GT(files, 20);
}

} // namespace
