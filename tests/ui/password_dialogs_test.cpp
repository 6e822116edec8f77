/*
 * Drives the two password dialogs as a user would: each test arms an answer with WhenModal, naming
 * the dialog by object name, before calling the static GetPassword that opens it, so the answer
 * runs inside the dialog's own event loop and the checks after the call see the return value and
 * the QString argument. The database-password dialog is checked for its title, echo mode, focus,
 * exact typed text, and for Cancel and Escape leaving the argument alone. The set-password dialog
 * is checked with a ScriptedPrompt that answers and records the mismatch message, for two empty
 * texts and for Cancel.
 */
#include "modal_driver.h"
#include "scripted_prompt.h"

#include "ui/dialogs/db_password_dialog.h"
#include "ui/dialogs/set_db_password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The typed text has a leading and a trailing space, so any trimming on the way out would fail the
// final comparison.
TEST(DBPasswordDialog, ConfirmReturnsTheTextExactlyAsTyped) {
    WhenModal(QStringLiteral("fmDBPassword"), [](QWidget* fm) {
        EXPECT_EQ(fm->windowTitle(), QStringLiteral("Database is protected"));
        auto* ed = Child<QLineEdit>(fm, QStringLiteral("edPassword"));
        EXPECT_EQ(ed->echoMode(), QLineEdit::Password);
        EXPECT_EQ(fm->focusWidget(), ed);
        QTest::keyClicks(ed, QStringLiteral(" s3cr3t "));
        QTest::keyClick(ed, Qt::Key_Return); // Ok is the default button
    });
    // Seeded with "old" so that the comparison after the call proves GetPassword overwrote the
    // argument with the typed text.
    QString password = QStringLiteral("old");
    EXPECT_TRUE(TfmDBPassword::GetPassword(password));
    EXPECT_EQ(password, QStringLiteral(" s3cr3t "));
}

TEST(DBPasswordDialog, CancelAndEscapeLeaveThePasswordAlone) {
    // Runs the same script twice, once closing with the Cancel button and once with Escape; each
    // pass arms its own answer before GetPassword opens a new dialog.
    for (const bool useEscape : {false, true}) {
        WhenModal(QStringLiteral("fmDBPassword"), [useEscape](QWidget* fm) {
            auto* ed = Child<QLineEdit>(fm, QStringLiteral("edPassword"));
            QTest::keyClicks(ed, QStringLiteral("typed"));
            if (useEscape)
                QTest::keyClick(fm, Qt::Key_Escape);
            else
                QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btCancel")), Qt::LeftButton);
        });
        QString password = QStringLiteral("old");
        // The streamed flag tells which pass failed, since both passes share these assertions.
        EXPECT_FALSE(TfmDBPassword::GetPassword(password)) << "escape " << useEscape;
        EXPECT_EQ(password, QStringLiteral("old"));
    }
}

TEST(SetDBPasswordDialog, MismatchKeepsTheDialogOpenUntilTheTextsAgree) {
    // Must exist before the dialog opens: it answers the mismatch message raised by the Set button
    // and keeps its text and flags for the checks after the call.
    ScriptedPrompt prompt;
    bool stayedOpen = false;
    WhenModal(QStringLiteral("fmSetDBPassword"), [&](QWidget* fm) {
        EXPECT_EQ(fm->windowTitle(), QStringLiteral("Set Password"));
        auto* warning = Child<QLabel>(fm, QStringLiteral("laWarning"));
        EXPECT_EQ(warning->text(), QStringLiteral("Warning: Please have this password saved in a safe place!"));
        EXPECT_TRUE(warning->font().bold());
        EXPECT_EQ(warning->palette().color(QPalette::WindowText), QColor(Qt::red));
        auto* ed1 = Child<QLineEdit>(fm, QStringLiteral("edPassword"));
        auto* ed2 = Child<QLineEdit>(fm, QStringLiteral("edConfirm"));
        auto* btSet = Child<QPushButton>(fm, QStringLiteral("btSet"));
        QTest::keyClicks(ed1, QStringLiteral("alpha"));
        QTest::keyClicks(ed2, QStringLiteral("alpho"));
        // The texts differ by one letter, so this click must raise the mismatch message;
        // stayedOpen records visibility right after, before the second attempt.
        QTest::mouseClick(btSet, Qt::LeftButton);
        stayedOpen = fm->isVisible();
        // Only the confirm box is cleared and retyped; the first box still holds "alpha" from the
        // first attempt.
        ed2->clear();
        QTest::keyClicks(ed2, QStringLiteral("alpha"));
        QTest::mouseClick(btSet, Qt::LeftButton);
    });
    QString password;
    EXPECT_TRUE(TfmSetDBPassword::GetPassword(password));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(password, QStringLiteral("alpha"));
    // Exactly one message: the first, mismatched click raised it and the matching second click
    // added none.
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_EQ(prompt.messages[0], QStringLiteral("Passwords in both text boxes should match."));
    EXPECT_EQ(prompt.flagsShown[0], mb::ICONINFORMATION);
}

// With nothing typed, both boxes hold the same empty text, so Set accepts at once, no message is
// shown and "old" is replaced by an empty string.
TEST(SetDBPasswordDialog, TwoEmptyTextsConfirmAnEmptyPassword) {
    ScriptedPrompt prompt;
    WhenModal(QStringLiteral("fmSetDBPassword"),
              [](QWidget* fm) { QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btSet")), Qt::LeftButton); });
    QString password = QStringLiteral("old");
    EXPECT_TRUE(TfmSetDBPassword::GetPassword(password));
    EXPECT_TRUE(password.isEmpty());
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST(SetDBPasswordDialog, CancelKeepsThePassword) {
    WhenModal(QStringLiteral("fmSetDBPassword"), [](QWidget* fm) {
        QTest::keyClicks(Child<QLineEdit>(fm, QStringLiteral("edPassword")), QStringLiteral("x"));
        // A half-filled dialog is cancelled: the result must be false and the argument must still
        // read "old".
        QTest::mouseClick(Child<QPushButton>(fm, QStringLiteral("btCancel")), Qt::LeftButton);
    });
    QString password = QStringLiteral("old");
    EXPECT_FALSE(TfmSetDBPassword::GetPassword(password));
    EXPECT_EQ(password, QStringLiteral("old"));
}

} // namespace
