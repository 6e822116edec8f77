#pragma once

#include "scripted_prompt.h"

#include "domain/data_module.h"
#include "ui/gui_host.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A data module on a settings file of its own, answering through the program's real dialogs, with
// message boxes answered from a script. Files for the tests live in dir.
class BudgetFileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        host = std::make_unique<TGuiTdmHost>();
        prompt = std::make_unique<ScriptedPrompt>(); // after the host, so it takes the message boxes
        dm = std::make_unique<Tdm>(host.get(), dir.filePath(QStringLiteral("quillfen.ini")));
    }
    void TearDown() override {
        dm.reset();
        prompt.reset();
        host.reset();
    }

    QString Path(const QString& name) const { return dir.filePath(name); }
    QString MakeFile(const QString& name) const {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        return Path(name);
    }
    TBudgetFile* AddEntry(const QString& alias, const QString& fileName) {
        return dm->AppendBudgetFile(std::make_unique<TBudgetFile>(fileName, alias));
    }

    QTemporaryDir dir;
    std::unique_ptr<TGuiTdmHost> host;
    std::unique_ptr<ScriptedPrompt> prompt;
    std::unique_ptr<Tdm> dm;
};
