#include "cli_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace clitest;

// quillfen-cli's own messages come from the language text (section TCli), in the language of
// --language or of the program's setting, from the first error of the command line on.

namespace {

class CliLanguageTest : public CliTest {
protected:
    // The per-user settings folder of the program (XDG_CONFIG_HOME/Quillfen): language files there
    // are the user's own and win over the built-in ones.
    QString DataFolder() const { return home.filePath(QStringLiteral(".config/Quillfen")); }

    void WriteFile(const QString& name, const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(DataFolder()));
        QFile f(QDir(DataFolder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Two transactions on 2024-03-05, ready to be deleted.
    void TwoTransactions() {
        Ok(Args("add --date 2024-03-05 --type expense --amount 5"));
        Ok(Args("add --date 2024-03-05 --type income --amount 7"));
    }
};

// A user language "xx" that translates a few of the messages.
const QByteArray kPseudo = "[TCli]\n"
                           "36001=xx: option %1 wants a value\n"
                           "36004=xx: no command \"%1\" here (try help)\n"
                           "36006=xx: process-due needs --yes\n"
                           "36073=xx: month \"%1\" is no YYYY-MM\n"
                           "36111=xx: %1 deleted\n";

TEST_F(CliLanguageTest, LanguageOptionTranslatesErrorsAndConfirmations) {
    WriteFile(QStringLiteral("xx.lng"), kPseudo);
    const struct {
        const char* args;
        const char* message;
    } errors[] = {
        // Found while the line is split: the --language before it counts all the same.
        {"--language xx list --month", "quillfen-cli: xx: option --month wants a value\n"},
        // Found before the budget file is opened.
        {"--language xx frobnicate", "quillfen-cli: xx: no command \"frobnicate\" here (try help)\n"},
        {"process-due --language xx", "quillfen-cli: xx: process-due needs --yes\n"},
        // Found with the budget file open.
        {"list --month 2024-13 --language xx", "quillfen-cli: xx: month \"2024-13\" is no YYYY-MM\n"},
    };
    for (const auto& e : errors) {
        const Result r = Run(Args(e.args));
        EXPECT_EQ(r.code, 1) << e.args;
        EXPECT_EQ(r.err.toStdString(), e.message) << e.args;
    }

    TwoTransactions();
    const Result deleted = Ok(Args("delete --from 2024-03-01 --to 2024-03-31 --yes --no-backup --language xx"));
    EXPECT_EQ(deleted.out.toStdString(), "xx: 2 deleted\n");

    // Without --language the same line speaks English.
    EXPECT_TRUE(Run(Args("frobnicate")).err.contains(QStringLiteral("unknown command \"frobnicate\" (try help)")));
    // An unknown language is an error of its own, and nothing is opened or created for it.
    QFile::remove(budget);
    const Result unknown = Run(Args("list --month 2024-03 --language yy"));
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.err.toStdString(), "quillfen-cli: no translation for the language yy\n");
    EXPECT_FALSE(QFile::exists(budget));
}

TEST_F(CliLanguageTest, TheLanguageSettingTranslatesWithoutTheOption) {
    WriteFile(QStringLiteral("xx.lng"), kPseudo);
    WriteFile(QStringLiteral("quillfen.ini"), "[DM]\nlanguage=xx\n");
    const Result r = Run(Args("frobnicate"));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.toStdString(), "quillfen-cli: xx: no command \"frobnicate\" here (try help)\n");
    // --language wins over the setting.
    EXPECT_TRUE(Run(Args("frobnicate --language en")).err.contains(QStringLiteral("unknown command")));
}

// A language text that lacks a number shows the English text for it, beside the numbers it has.
TEST_F(CliLanguageTest, AMissingNumberFallsBackToEnglish) {
    WriteFile(QStringLiteral("xx.lng"), "[TCli]\n36111=xx: %1 deleted\n");
    TwoTransactions();
    const Result r = Ok(Args("delete --from 2024-03-01 --to 2024-03-31 --yes --language xx"));
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << r.out.toStdString();
    // 36110 "backup %1" is not in the file: English, with the name of the copy.
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("backup /"))) << r.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(lines.at(0).mid(7))) << r.out.toStdString();
    EXPECT_EQ(lines.at(1).toStdString(), "xx: 2 deleted");

    const Result error = Run(Args("frobnicate --language xx"));
    EXPECT_EQ(error.err.toStdString(), "quillfen-cli: unknown command \"frobnicate\" (try help)\n");
}

} // namespace
