#include "import_test_util.h"

#include "import/packed_text.h"

#include <gtest/gtest.h>

namespace {

// Every text set in any order reads back as written, whatever its neighbours hold: texts that are
// the tail of the one before, texts that stop being a tail when their neighbour changes, text
// beyond one length byte, and characters outside ASCII and outside the basic plane.
TEST(PackedText, TextsReadBackAsWritten) {
    const QString longText = QString(300, u'x') + QStringLiteral("ü");
    const struct {
        const char* name;
        std::vector<std::pair<int, QString>> writes; // in order
    } cases[] = {
        {"nothing", {}},
        {"one text", {{1, QStringLiteral("Shop")}}},
        {"tail of the one before", {{0, QStringLiteral("REF: 8812")}, {1, QStringLiteral("8812")}}},
        {"equal to the one before", {{0, QStringLiteral("8812")}, {1, QStringLiteral("8812")}}},
        {"tail, then its source changes",
         {{0, QStringLiteral("REF: 8812")}, {1, QStringLiteral("8812")}, {0, QStringLiteral("other")}}},
        {"tail, then its source is emptied",
         {{0, QStringLiteral("REF: 8812")}, {1, QStringLiteral("8812")}, {0, QString()}}},
        {"tail of a tail", {{0, QStringLiteral("a: b: 12")}, {1, QStringLiteral("b: 12")}, {2, QStringLiteral("12")}}},
        {"not a tail when longer", {{0, QStringLiteral("12")}, {1, QStringLiteral("a 12")}}},
        {"long text", {{2, longText}, {3, QStringLiteral("after")}}},
        {"umlauts, euro and beyond the basic plane",
         {{0, QStringLiteral("Müller Drogerie 12,50 €")}, {3, QString::fromUtf8("Pizza \xF0\x9F\x8D\x95")}}},
        {"all emptied again", {{0, QStringLiteral("a")}, {3, QStringLiteral("b")}, {0, QString()}, {3, QString()}}},
        {"rewritten", {{2, QStringLiteral("first")}, {2, QStringLiteral("second, longer")}, {2, QStringLiteral("3")}}},
    };
    for (const auto& c : cases) {
        TPackedText<4> text;
        QString expected[4];
        for (const auto& [index, value] : c.writes) {
            text.Set(index, value);
            expected[index] = value;
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(text.Get(i), expected[i]) << c.name << ", text " << i;
            EXPECT_EQ(text.IsEmpty(i), expected[i].isEmpty()) << c.name << ", text " << i;
        }
    }
}

TEST(PackedText, ATailIsStoredOnceAndNothingNeedsNoBlock) {
    TPackedText<2> text;
    EXPECT_EQ(text.BlockSize(), 0u);
    text.Set(0, QStringLiteral("POS purchase: 20151000000001"));
    const std::size_t memoOnly = text.BlockSize();
    text.Set(1, QStringLiteral("20151000000001"));
    EXPECT_EQ(text.BlockSize(), memoOnly); // the reference costs no bytes beyond its length byte
    text.Set(0, QString());
    text.Set(1, QString());
    EXPECT_EQ(text.BlockSize(), 0u);
}

} // namespace
