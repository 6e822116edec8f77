/*
 * Tests the amount field, its calculator engine and popup, the category combo box with its row
 * delegate, and the colour conversion helpers. TCalculatorEngine is fed one character at a time
 * through Key and read back through Value, HasError and IsOutOfRange. TAmountEdit is checked for
 * formatting, rounding, parsing in any locale and its range limits. It is also checked for opening
 * TCalculatorPopup on an operator or equals key and taking the result back on Return. The category
 * colour chip is checked first as geometry numbers and then by painting rows into an image.
 */
#include "app/money.h"
#include "ui/widgets/amount_edit.h"
#include "ui/widgets/category_combo.h"
#include "ui/widgets/color_convert.h"

#include <QAbstractItemView>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// start is set with SetValue, keys are fed one at a time, and Evaluate runs after the last one.
struct CalcCase {
    double start;
    const char* keys;
    double expected;
};

class CalculatorEngineTest : public ::testing::TestWithParam<CalcCase> {};

TEST_P(CalculatorEngineTest, KeysGiveResult) {
    const CalcCase& c = GetParam();
    TCalculatorEngine engine;
    engine.SetValue(c.start);
    for (const char* k = c.keys; *k; ++k)
        engine.Key(QLatin1Char(*k));
    engine.Evaluate();
    EXPECT_DOUBLE_EQ(engine.Value(), c.expected) << c.keys;
}

// More examples: "~" negates the number being typed, so "12~" gives -12. A comma is a decimal mark
// like the point, so "1,25" gives 1.25. "C" resets 5 to 0. With no keys, Evaluate leaves the start
// value.
INSTANTIATE_TEST_SUITE_P(Table, CalculatorEngineTest,
                         ::testing::Values(CalcCase{12, "+30", 42}, CalcCase{12, "", 12}, CalcCase{10, "-2.5", 7.5},
                                           CalcCase{0, "12+30*2", 84}, // left to right like a pocket calculator
                                           CalcCase{100, "/4", 25}, CalcCase{5, "+-3", 2}, // later operator wins
                                           CalcCase{7, "9", 9},        // a digit starts a new number
                                           CalcCase{0, "1.5.5", 1.55}, // a second decimal mark is ignored
                                           CalcCase{0, "123\b4", 124}, // backspace
                                           CalcCase{0, "2*3=+1", 7},   // a result continues
                                           CalcCase{5, "C", 0}, CalcCase{0, "12~", -12}, CalcCase{0, "1,25", 1.25}));

// After "/0=" the engine stays in the error state, showing "Error", until C clears it and sets the
// value to 0.
TEST(CalculatorEngine, DivisionByZeroIsAnErrorUntilCleared) {
    TCalculatorEngine engine;
    engine.SetValue(5);
    for (const char k : QByteArray("/0="))
        engine.Key(QLatin1Char(k));
    EXPECT_TRUE(engine.HasError());
    EXPECT_EQ(engine.DisplayText(), QStringLiteral("Error"));
    engine.Key(QLatin1Char('C'));
    EXPECT_FALSE(engine.HasError());
    EXPECT_DOUBLE_EQ(engine.Value(), 0);
}

// Zero shows as "0" until SetZeroWithDecimals(true), then as "0.00". SetValue rounds to two
// decimals, so 1234.567 both shows and reads back as 1234.57. Text that does not parse reads as 0.
TEST(AmountEdit, FormatsAndRounds) {
    TAmountEdit ed;
    ed.SetValue(0);
    EXPECT_EQ(ed.text(), QStringLiteral("0"));
    ed.SetZeroWithDecimals(true);
    EXPECT_EQ(ed.text(), QStringLiteral("0.00"));
    ed.SetValue(1234.567);
    EXPECT_EQ(ed.text(), QStringLiteral("1234.57"));
    EXPECT_DOUBLE_EQ(ed.Value(), 1234.57);
    ed.setText(QStringLiteral("abc"));
    EXPECT_DOUBLE_EQ(ed.Value(), 0);
}

// Whatever the language, the field reads back the amount it shows, and typed digits with either mark
// are taken: a language with other digits or another decimal mark must never turn 1234.56 into 0.
TEST(AmountEdit, ReadsBackWhatItShowsInEveryLanguage) {
    // The default locale is saved here and restored after the loop, so later tests run in the
    // original one. Each locale must read back its own shown text and pass its validator. It must
    // also accept "12.5" and "7,25" typed key by key, and 3.75 formatted in that locale's own
    // digits and mark.
    const QLocale before;
    for (const char* name : {"ar_SY", "he_IL", "de_DE", "fr_FR", "ru_RU", "zh_CN", "fa_IR", "hi_IN", "en_US"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        TAmountEdit ed;
        ed.SetValue(1234.56);
        EXPECT_DOUBLE_EQ(ed.Value(), 1234.56) << ed.text().toStdString();
        int pos = 0;
        QString shown = ed.text();
        EXPECT_NE(ed.validator()->validate(shown, pos), QValidator::Invalid) << shown.toStdString();
        ed.clear();
        QTest::keyClicks(&ed, QStringLiteral("12.5"));
        EXPECT_DOUBLE_EQ(ed.Value(), 12.5) << ed.text().toStdString();
        ed.clear();
        QTest::keyClicks(&ed, QStringLiteral("7,25"));
        EXPECT_DOUBLE_EQ(ed.Value(), 7.25) << ed.text().toStdString();
        ed.clear();
        // insert puts the whole string in at once, as a paste does, instead of one keystroke at a
        // time.
        ed.insert(QLocale().toString(3.75, 'f', 2)); // the language's own digits and mark, as typed or pasted
        EXPECT_DOUBLE_EQ(ed.Value(), 3.75) << ed.text().toStdString();
    }
    QLocale::setDefault(before);
}

// The field's range is the store's; nothing beyond it gets in, and nothing is pinned to a limit
// (which would store another number than the one meant).
TEST(AmountEdit, TypedOrPastedAmountsOutsideTheRangeAreNotTaken) {
    EXPECT_DOUBLE_EQ(TAmountEdit::kMinValue, money::kMinAmount);
    EXPECT_DOUBLE_EQ(TAmountEdit::kMaxValue, money::kMaxAmount);
    const struct {
        const char* typed;
        const char* pasted;
        const char* shown;
    } cases[] = {
        {"10000000000000", nullptr, "10000000000000"}, // the largest amount
        {"10000000000001", nullptr, "1000000000000"},  // the last digit would leave the range
        {"99999999999999", nullptr, "9999999999999"},
        {nullptr, "-9999999999999", "-9999999999999"}, // the smallest amount ("-" typed opens the calculator)
        {nullptr, "-99999999999999", ""},
        {nullptr, "123456789012345678", ""},
        {nullptr, "12.5", "12.5"},
    };
    // Each case uses a fresh, shown and focused field. Typed text goes key by key, so a refused
    // key drops only itself. Pasted text goes in whole, so a refused paste leaves the field empty.
    // In every case the result is still in range.
    for (const auto& c : cases) {
        TAmountEdit ed;
        ed.show();
        ed.setFocus();
        ed.clear();
        if (c.typed)
            QTest::keyClicks(&ed, QString::fromLatin1(c.typed));
        else
            ed.insert(QString::fromLatin1(c.pasted));
        const char* name = c.typed ? c.typed : c.pasted;
        EXPECT_EQ(ed.text(), QString::fromLatin1(c.shown)) << name;
        EXPECT_TRUE(ed.IsInRange()) << name;
    }
}

// SetValue does not clamp: values beyond either limit read back as Normalize(v) and report not in
// range. 10000000000000 itself is in range, so the upper limit is inclusive.
TEST(AmountEdit, AValueSetOutsideTheRangeIsShownAsItIsAndNotInRange) {
    TAmountEdit ed;
    for (const double v : {1e20, -1e20, -922337203685477.58}) {
        ed.SetValue(v);
        EXPECT_DOUBLE_EQ(ed.Value(), TAmountEdit::Normalize(v)) << v;
        EXPECT_FALSE(ed.IsInRange()) << v;
    }
    ed.SetValue(10000000000000.0);
    EXPECT_TRUE(ed.IsInRange());
}

// 9999999999999 * 2 = 19999999999998 exceeds the maximum. The popup stays open showing "Out of
// range", and Escape leaves the field's value unchanged. On a bare engine, fifteen nines followed
// by "=" are also out of range, and C clears that state.
TEST(AmountEdit, ACalculatorResultOutsideTheRangeIsShownAsAnErrorAndNotTaken) {
    TAmountEdit ed;
    ed.show();
    ed.SetValue(9999999999999);
    QTest::keyClick(&ed, '*');
    TCalculatorPopup* calc = ed.Calculator();
    ASSERT_NE(calc, nullptr);
    QTest::keyClicks(calc, QStringLiteral("2"));
    QTest::keyClick(calc, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ed.Calculator(), calc); // still open, showing why
    EXPECT_TRUE(calc->Engine().IsOutOfRange());
    EXPECT_EQ(calc->DisplayText(), QStringLiteral("Out of range"));
    QTest::keyClick(calc, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(ed.Value(), 9999999999999);

    TCalculatorEngine engine;
    for (const char k : QByteArray("999999999999999="))
        engine.Key(QLatin1Char(k));
    EXPECT_TRUE(engine.IsOutOfRange());
    engine.Key(QLatin1Char('C'));
    EXPECT_FALSE(engine.HasError());
}

// The input is 16 characters; keystrokes after the 14th are refused, which cuts "45" from the end.
// selectAll makes the first key replace any existing text.
TEST(AmountEdit, TypingStopsAtFourteenCharacters) {
    TAmountEdit ed;
    ed.show();
    ed.setFocus();
    ed.selectAll();
    QTest::keyClicks(&ed, QStringLiteral("1234567890.12345"));
    EXPECT_EQ(ed.text(), QStringLiteral("1234567890.123"));
}

// "+" is taken by the field to open the popup with 12 as the value and "+" pending. Typing 30 and
// Return gives 12 + 30 = 42, shown with two decimals. processEvents lets the popup finish closing
// and hand back its result before the checks.
TEST(AmountEdit, OperatorOpensCalculatorWithTheValueAndTheOperation) {
    TAmountEdit ed;
    ed.show();
    ed.setFocus();
    ed.selectAll();
    QTest::keyClicks(&ed, QStringLiteral("12"));
    QTest::keyClick(&ed, '+');
    TCalculatorPopup* calc = ed.Calculator();
    ASSERT_NE(calc, nullptr);
    EXPECT_TRUE(calc->Engine().HasPendingOperation());
    EXPECT_EQ(calc->Engine().PendingOperation(), QLatin1Char('+'));
    EXPECT_EQ(ed.text(), QStringLiteral("12")); // the operator did not reach the field
    QTest::keyClicks(calc, QStringLiteral("30"));
    EXPECT_EQ(calc->DisplayText(), QStringLiteral("30"));
    QTest::keyClick(calc, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ed.Calculator(), nullptr);
    EXPECT_DOUBLE_EQ(ed.Value(), 42);
    EXPECT_EQ(ed.text(), QStringLiteral("42.00"));
}

// "=" opens the popup on the current 7.5 with nothing pending. Digits typed there are dropped when
// Escape closes it.
TEST(AmountEdit, EqualsOpensCalculatorWithoutAKeyAndEscapeKeepsTheValue) {
    TAmountEdit ed;
    ed.show();
    ed.SetValue(7.5);
    QTest::keyClick(&ed, '=');
    TCalculatorPopup* calc = ed.Calculator();
    ASSERT_NE(calc, nullptr);
    EXPECT_FALSE(calc->Engine().HasPendingOperation());
    EXPECT_EQ(calc->DisplayText(), QStringLiteral("7.5"));
    QTest::keyClicks(calc, QStringLiteral("99"));
    QTest::keyClick(calc, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(ed.Calculator(), nullptr);
    EXPECT_DOUBLE_EQ(ed.Value(), 7.5);
}

// Return emits returnPressed once and reformats the text to two decimals: 3.456 becomes 3.46.
TEST(AmountEdit, EnterIsReportedAndConsumed) {
    QWidget parent;
    auto* ed = new TAmountEdit(&parent);
    parent.show();
    QSignalSpy spy(ed, &QLineEdit::returnPressed);
    ed->setText(QStringLiteral("3.456"));
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(ed->text(), QStringLiteral("3.46"));
}

// side is the expected width and height of the chip in cell; corner is the expected
// CategoryChipCorner value for that side.
struct ChipCase {
    QRect cell;
    int side;
    int corner;
};

class ChipGeometryTest : public ::testing::TestWithParam<ChipCase> {};

// Example: a 100x20 cell at (0,0) gives an 18x18 chip at x 81 (100 - 1 - 18), y 1, and a corner of
// 4. A cell only 12 wide but 40 high gives a side of 10, so the smaller of the two cell sides
// limits the chip.
TEST_P(ChipGeometryTest, SideAndCornerFollowTheCell) {
    const ChipCase& c = GetParam();
    const QRect chip = CategoryChipRect(c.cell);
    EXPECT_EQ(chip.width(), c.side);
    EXPECT_EQ(chip.height(), c.side);
    EXPECT_EQ(CategoryChipCorner(chip.width()), c.corner);
    // At the right end, one pixel in, one pixel below the top.
    EXPECT_EQ(chip.x() + chip.width(), c.cell.x() + c.cell.width() - 1);
    EXPECT_EQ(chip.y(), c.cell.y() + 1);
    // Right to left the text starts at the right: the chip mirrors to the left end.
    const QRect mirrored = CategoryChipRect(c.cell, Qt::RightToLeft);
    EXPECT_EQ(mirrored.size(), chip.size());
    EXPECT_EQ(mirrored.x(), c.cell.x() + 1);
    EXPECT_EQ(mirrored.y(), chip.y());
}

INSTANTIATE_TEST_SUITE_P(Table, ChipGeometryTest,
                         ::testing::Values(ChipCase{QRect(0, 0, 100, 20), 18, 4}, ChipCase{QRect(10, 5, 100, 8), 6, 2},
                                           ChipCase{QRect(0, 0, 100, 4), 2, 1}, ChipCase{QRect(0, 0, 12, 40), 10, 3}));

// Going by these values, a plain TColor keeps red in its lowest byte: 0x0080C0FF converts to red
// FF, green C0, blue 80. SwatchColor and FromQColor give the same low bytes and differ only in the
// top byte (04 against 00), yet both convert to the same QColor. clWindow and clWindowText follow
// the application palette. HasOwnColors is false for the default text and background pair, and
// true once the background is a plain colour.
TEST(ColorConvert, PlainSwatchAndSystemColours) {
    EXPECT_EQ(colorconv::ToQColor(0x0080C0FF), QColor(0xFF, 0xC0, 0x80));
    EXPECT_EQ(colorconv::ToQColor(colorconv::SwatchColor(153, 204, 255)), QColor(153, 204, 255));
    EXPECT_EQ(colorconv::SwatchColor(0x11, 0x22, 0x33), static_cast<TColor>(0x04332211));
    EXPECT_EQ(colorconv::FromQColor(QColor(0x11, 0x22, 0x33)), static_cast<TColor>(0x00332211));
    EXPECT_EQ(colorconv::ToQColor(clWindow), QGuiApplication::palette().color(QPalette::Base));
    EXPECT_EQ(colorconv::ToQColor(clWindowText), QGuiApplication::palette().color(QPalette::Text));
    EXPECT_TRUE(colorconv::IsSystemColor(static_cast<TColor>(0xFF00000F)));
    EXPECT_FALSE(colorconv::HasOwnColors(clWindowText, clWindow));
    EXPECT_TRUE(colorconv::HasOwnColors(clWindowText, 0x00FF0000));
}

// The Ids deliberately differ from the row positions, so the tests can tell position and Id apart.
// Only Groceries has a swatch background.
std::vector<std::unique_ptr<TCategory>> SampleList() {
    std::vector<std::unique_ptr<TCategory>> list;
    auto add = [&list](int id, const char* name, TColor back) {
        auto c = std::make_unique<TCategory>();
        c->Id = id;
        c->Name = QString::fromLatin1(name);
        c->BackColor = back;
        list.push_back(std::move(c));
    };
    add(0, "Unknown", clWindow);
    add(7, "Groceries", colorconv::SwatchColor(255, 204, 153));
    add(3, "Rent", clWindow);
    add(-1, "Add new...", clWindow);
    return list;
}

// An out-of-range position gives Id 0, an unknown Id gives index -1, and row 3 (Id -1) is the
// add-new row.
TEST(CategoryCombo, FillsFromAListAndMapsPositionsToKeys) {
    TCategoryCombo cb;
    cb.setCurrentIndex(-1);
    const auto list = SampleList();
    cb.SetCategories(list);
    EXPECT_EQ(cb.count(), 4);
    EXPECT_EQ(cb.currentIndex(), -1); // filling clears the selection
    EXPECT_EQ(cb.CategoryIdAt(1), 7);
    EXPECT_EQ(cb.CategoryIdAt(9), 0);
    EXPECT_EQ(cb.IndexOfCategory(3), 2);
    EXPECT_EQ(cb.IndexOfCategory(42), -1);
    EXPECT_TRUE(cb.IsAddNewRow(3));
    EXPECT_FALSE(cb.IsAddNewRow(2));
}

// The popup must be at least one and a half times the combo's width: 160 * 15 / 10 = 240 pixels.
// popupAboutToShow is emitted once before it opens.
TEST(CategoryCombo, DropsDownWiderAndAnnouncesIt) {
    QWidget parent;
    parent.resize(400, 300);
    auto* cb = new TCategoryCombo(&parent);
    cb->setGeometry(10, 10, 160, 24);
    cb->SetCategories(SampleList());
    parent.show();
    QSignalSpy spy(cb, &TCategoryCombo::popupAboutToShow);
    cb->showPopup();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_GE(cb->view()->window()->width(), 160 * 15 / 10);
    cb->hidePopup();
}

// Each row is painted deselected into a white 200x20 image, so no selection highlight covers the
// chip. The pixel at (190, 10) falls inside where a chip is drawn (x 181 to 198, y 1 to 18). Only
// row 1, with a swatch colour, fills it; rows 0 and 2 use clWindow and get no chip there.
TEST(CategoryCombo, RowsDrawTheChipOnlyForRealColouredCategories) {
    TCategoryCombo cb;
    cb.SetCategories(SampleList());
    cb.resize(200, 24);
    TCategoryItemDelegate* delegate = cb.Delegate();
    auto render = [&](int row) {
        QImage img(200, 20, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        QStyleOptionViewItem opt;
        opt.initFrom(cb.view());
        opt.rect = QRect(0, 0, 200, 20);
        opt.state &= ~QStyle::State_Selected;
        delegate->paint(&p, opt, cb.model()->index(row, 0));
        p.end();
        return img;
    };
    const QColor chipFill(255, 204, 153);
    // The middle of where a chip would be.
    EXPECT_EQ(render(1).pixelColor(190, 10), chipFill);
    EXPECT_NE(render(2).pixelColor(190, 10), chipFill);
    EXPECT_NE(render(0).pixelColor(190, 10), chipFill);
}

} // namespace
