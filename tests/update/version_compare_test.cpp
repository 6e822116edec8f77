/*
 * Table-driven tests for update::CompareVersions and update::IsNewerVersion. Each VersionCase row
 * is compared by the sign of its result only. The rows expect dot-separated parts to be compared
 * as numbers, missing trailing parts to count as zero and surrounding blanks to be ignored.
 * Malformed or empty strings are expected to rank below any valid version.
 */
#include "update/version_compare.h"

#include <gtest/gtest.h>

namespace {

struct VersionCase {
    const char* a;
    const char* b;
    // Only the sign is checked, so any positive or negative result passes.
    int expected; // sign of CompareVersions(a, b)
};

class CompareVersionsTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CompareVersionsTest, ComparesNumericParts) {
    const VersionCase& c = GetParam();
    const int result = update::CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
    // (result > 0) - (result < 0) maps any int to -1, 0 or 1. For example, 7 gives 1 - 0 = 1 and
    // -3 gives 0 - 1 = -1.
    EXPECT_EQ((result > 0) - (result < 0), c.expected) << c.a << " vs " << c.b;
}

// In the invalid rows, the invalid side always loses. Both "" against "0.1" and "1.0" against
// "garbage" put the malformed string lower. A part of ten digits also counts as invalid.
INSTANTIATE_TEST_SUITE_P(Table, CompareVersionsTest,
                         ::testing::Values(VersionCase{"1.9.3.1", "1.9.3.1", 0},     //
                                           VersionCase{"1.9.3.2", "1.9.3.1", 1},     //
                                           VersionCase{"1.9.3.0", "1.9.3.1", -1},    //
                                           VersionCase{"1.10.0.0", "1.9.3.1", 1},    // text order says less
                                           VersionCase{"1.10", "1.9", 1},            //
                                           VersionCase{"1.9", "1.9.0.0", 0},         // missing parts are 0
                                           VersionCase{"2", "1.99.99", 1},           //
                                           VersionCase{"1.09", "1.9", 0},            // leading zero
                                           VersionCase{" 1.9.4 ", "1.9.3.9", 1},     // blanks around
                                           VersionCase{"", "0.1", -1},               // no version at all
                                           VersionCase{"1.9.x", "0.1", -1},          // not a version
                                           VersionCase{"1..9", "0.1", -1},           //
                                           VersionCase{"-1.0", "0.1", -1},           //
                                           VersionCase{"1.0", "garbage", 1},         //
                                           VersionCase{"1234567890.0", "1.0", -1})); // a part too long

// A version is newer only when it is valid and strictly greater. Equal, empty and non-numeric
// candidates all return false.
TEST(IsNewerVersionTest, OnlyAValidGreaterVersionIsNewer) {
    EXPECT_TRUE(update::IsNewerVersion(QStringLiteral("1.10.0.0"), QStringLiteral("1.9.3.1")));
    EXPECT_FALSE(update::IsNewerVersion(QStringLiteral("1.9.3.1"), QStringLiteral("1.9.3.1")));
    EXPECT_FALSE(update::IsNewerVersion(QString(), QStringLiteral("1.9.3.1")));
    EXPECT_FALSE(update::IsNewerVersion(QStringLiteral("beta"), QStringLiteral("1.9.3.1")));
}

} // namespace
