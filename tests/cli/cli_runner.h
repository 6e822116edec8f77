/*
 * Base fixture for the CLI tests: each test gets a fresh temporary directory that serves as HOME,
 * settings and data folder, and as working directory. Run starts the built binary named by
 * QUILLFEN_CLI in that isolated environment, by default with --budget pointing at b.qfdb inside
 * it, and collects exit code, standard output and standard error. Ok is Run plus an expectation of
 * exit 0, used for setup steps, while Run alone is used where failure is expected. SetUp must run
 * before either, since it sets the budget path.
 */
#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the built quillfen-cli as a separate process with a temporary HOME of its own.
namespace clitest {

// code stays -1 when the process did not exit normally.
struct Result {
    int code = -1;
    QString out;
    QString err;
};

class CliTest : public ::testing::Test {
protected:
    // Asserting here stops the test before any command runs if no temporary directory could be
    // made.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        budget = home.filePath(QStringLiteral("b.qfdb"));
    }

    Result Run(const QStringList& args, bool withBudget = true) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // HOME and the XDG folders point into the temporary directory so no test reads or writes
        // the user's own settings or documents. LC_ALL fixes number and date formats.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        // With this unset, the schedule tests expect backups under Documents in the temporary
        // HOME.
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.UTF-8"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(home.path());
        // Without --budget the CLI has to find its budget file on its own.
        QStringList all = withBudget ? QStringList{QStringLiteral("--budget"), budget} : QStringList();
        p.start(QStringLiteral(QUILLFEN_CLI), all + args);
        // A hang is recorded as a failure after 60 s, and whatever output there is is still
        // returned.
        if (!p.waitForFinished(60000))
            ADD_FAILURE() << "quillfen-cli did not finish";
        // A crash is reported as code -1, so it never matches the exit codes the tests expect.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The failing command line and its error text go into the failure message.
    Result Ok(const QStringList& args, bool withBudget = true) {
        Result r = Run(args, withBudget);
        EXPECT_EQ(r.code, 0) << args.join(u' ').toStdString() << ": " << r.err.toStdString();
        return r;
    }

    // The directory and everything the CLI wrote in it are removed when the fixture is destroyed.
    QTemporaryDir home;
    QString budget;
};

// Splits on blanks, so an argument that holds a blank has to be appended separately with <<.
inline QStringList Args(const char* text) { return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts); }

} // namespace clitest
