/*
 * Tests the helpers that turn an integer flag word into a Qt message box and turn the pressed
 * button back into an integer result code. The layout cases check the mapping from flags to icon,
 * button list and default button without showing anything. The keyboard cases show a real box
 * through ExecMessageBox and answer it with a key via WhenModal. The host tests check that
 * TGuiTdmHost passes ShowMessageBox on with caption and text, and that it is the current prompt
 * only while it exists.
 */
#include "modal_driver.h"

#include "app/user_prompt.h"
#include "ui/gui_host.h"
#include "ui/message_box.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using SB = QMessageBox::StandardButton;

struct LayoutCase {
    int flags;
    QMessageBox::Icon icon;
    QList<SB> buttons;
    SB defaultButton;
};

// Gives gtest a short name for each parameter in failure output.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << "flags " << c.flags;
}

class MessageBoxLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(MessageBoxLayoutTest, MapsFlagsToIconButtonsAndDefault) {
    const LayoutCase& c = GetParam();
    const TMessageBoxLayout layout = MessageBoxLayout(c.flags);
    EXPECT_EQ(layout.icon, c.icon) << "flags " << c.flags;
    EXPECT_EQ(layout.buttons, c.buttons) << "flags " << c.flags;
    EXPECT_EQ(layout.defaultButton, c.defaultButton) << "flags " << c.flags;
}

// Every combination the program uses, plus the other classic button groups.
INSTANTIATE_TEST_SUITE_P(
    Flags, MessageBoxLayoutTest,
    ::testing::Values(LayoutCase{0, QMessageBox::NoIcon, {SB::Ok}, SB::Ok},
                      LayoutCase{16, QMessageBox::Critical, {SB::Ok}, SB::Ok},
                      LayoutCase{64, QMessageBox::Information, {SB::Ok}, SB::Ok},
                      LayoutCase{36, QMessageBox::Question, {SB::Yes, SB::No}, SB::Yes},
                      LayoutCase{52, QMessageBox::Warning, {SB::Yes, SB::No}, SB::Yes},
                      LayoutCase{68, QMessageBox::Information, {SB::Yes, SB::No}, SB::Yes},
                      LayoutCase{308, QMessageBox::Warning, {SB::Yes, SB::No}, SB::No},
                      LayoutCase{1, QMessageBox::NoIcon, {SB::Ok, SB::Cancel}, SB::Ok},
                      LayoutCase{3 | 0x200, QMessageBox::NoIcon, {SB::Yes, SB::No, SB::Cancel}, SB::Cancel},
                      LayoutCase{0x100, QMessageBox::NoIcon, {SB::Ok}, SB::Ok}));

TEST(MessageBoxResult, ClassicButtonCodes) {
    // Abort, Retry and Ignore are expected to map to the bare codes 3, 4 and 5.
    const QList<std::pair<SB, int>> cases = {
        {SB::Ok, idbutton::OK}, {SB::Cancel, idbutton::CANCEL}, {SB::Abort, 3},        {SB::Retry, 4},
        {SB::Ignore, 5},        {SB::Yes, idbutton::YES},       {SB::No, idbutton::NO}};
    for (const auto& [button, code] : cases)
        EXPECT_EQ(MessageBoxResult(button), code);
}

struct ExecCase {
    int flags;
    Qt::Key key;  // pressed on the box
    int expected; // result code
};

void PrintTo(const ExecCase& c, std::ostream* os) {
    *os << "flags " << c.flags << " key " << c.key;
}

class ExecMessageBoxTest : public ::testing::TestWithParam<ExecCase> {};

TEST_P(ExecMessageBoxTest, KeyboardAnswers) {
    const ExecCase& c = GetParam();
    bool seen = false;
    // Registered before ExecMessageBox, because that call blocks in the box's loop until the key
    // closes it.
    WhenModal(QStringLiteral("QuillfenMessageBox"), [&](QWidget* box) {
        seen = true;
        // No caption is passed, so the title must stay empty.
        EXPECT_TRUE(box->windowTitle().isEmpty());
        QTest::keyClick(box, c.key);
    });
    EXPECT_EQ(ExecMessageBox(nullptr, QStringLiteral("Delete <all>?"), c.flags), c.expected);
    // seen proves the box really appeared and the answer came from the key.
    EXPECT_TRUE(seen);
}

// Enter takes the default (No for 308), Escape the cancelling answer (No on a question).
INSTANTIATE_TEST_SUITE_P(Keys, ExecMessageBoxTest,
                         ::testing::Values(ExecCase{308, Qt::Key_Return, idbutton::NO},
                                           ExecCase{52, Qt::Key_Return, idbutton::YES},
                                           ExecCase{36, Qt::Key_Escape, idbutton::NO},
                                           ExecCase{64, Qt::Key_Return, idbutton::OK},
                                           ExecCase{16, Qt::Key_Escape, idbutton::OK}));

TEST(GuiHost, RoutesShowMessageBoxToAQtBoxWithCaptionAndPlainText) {
    TGuiTdmHost host;
    QString shownText;
    QString shownTitle;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    // Clicking Yes makes ShowMessageBox return the Yes code.
    WhenModal(QStringLiteral("QuillfenMessageBox"), [&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        shownText = box->text();
        shownTitle = box->windowTitle();
        shownIcon = box->icon();
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    // Flags 36 are expected to give a question box with a Yes button, and the text with < and &
    // must reach it unchanged.
    const int answer = ShowMessageBox(QStringLiteral("Record <1> & more"), 36, QStringLiteral("Zero amount"));
    EXPECT_EQ(answer, idbutton::YES);
    EXPECT_EQ(shownText, QStringLiteral("Record <1> & more"));
    EXPECT_EQ(shownTitle, QStringLiteral("Zero amount"));
    EXPECT_EQ(shownIcon, QMessageBox::Question);
}

// The host becomes the current prompt while it exists and puts the previous one back when
// destroyed.
TEST(GuiHost, InstallsAndRemovesItselfAsThePrompt) {
    IUserPrompt* before = CurrentUserPrompt();
    {
        TGuiTdmHost host;
        EXPECT_EQ(CurrentUserPrompt(), &host);
    }
    EXPECT_EQ(CurrentUserPrompt(), before);
}

} // namespace
