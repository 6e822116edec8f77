#pragma once

#include "domain/data_module.h"
#include "scripted_prompt.h"
#include "test_environment.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace uitest {

// The data module's questions while a file is opened; nothing is expected to be asked.
class TestHost : public ITdmHost {
public:
    int MessageBox(const QString& text, int flags, const QString& caption) override {
        return ShowMessageBox(text, flags, caption);
    }
    QString ChooseFolder(const QString&, const QString&) override { return QString(); }
    bool GetPassword(QString&) override { return false; }
    TBudgetFile* ChooseBudgetFile(Tdm&, TBudgetFile*) override { return nullptr; }
    int AskBudgetFile(Tdm&, TBudgetFile&, QString&, int) override { return 0; }
};

// Answers the next modal dialog of type T once it is shown: the script runs inside its event loop.
// When no such dialog appears within a generous number of polls, every modal dialog is rejected so
// that the test fails instead of hanging.
template <class T> void WhenModal(std::function<void(T*)> script) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, script, polls] {
        if (auto* dlg = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            QPointer<T> guard(dlg);
            script(dlg);
            // A script that failed half-way must not leave the test waiting on an open dialog.
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << "the script left " << T::staticMetaObject.className() << " open";
                guard->reject();
            }
            return;
        }
        if (++*polls > 2000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "expected dialog " << T::staticMetaObject.className() << " never appeared";
            while (auto* w = QApplication::activeModalWidget())
                w->close();
        }
    });
    timer->start();
}

// A fresh budget file, open in a data module, with categories loaded.
class BudgetFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString path = QDir(testenv::Home()).filePath(QStringLiteral("test-%1.qfdb").arg(++FCounter));
        QFile::remove(path);
        dm = std::make_unique<Tdm>(&host, QDir(testenv::Home()).filePath(QStringLiteral("quillfen.ini")));
        ASSERT_TRUE(dm->CreateDataBaseFile(path));
        dm->SetCurrentBudgetFile(dm->AppendBudgetFile(std::make_unique<TBudgetFile>(path, QStringLiteral("Test"))));
        dm->LoadDatabase();
        ASSERT_TRUE(dm->CheckConnection());
        dm->LoadCategories();
    }
    void TearDown() override { dm.reset(); }

    // Adds a category and returns its key.
    int AddCategory(const QString& name, int type, const QString& group = QString(), TColor back = clWindow) {
        TCategory c;
        c.Name = name;
        c.CategoryType = type;
        c.GroupName = group;
        c.BackColor = back;
        return dm->AddCategory(c, true);
    }
    int AddTransaction(const QDate& date, int type, int catid, double amount, const QString& notes = QString()) {
        TTransaction t;
        t.Date = date;
        t.TransactionType = type;
        t.Category = catid;
        (type == ttExpense ? t.AmountOut : t.AmountIn) = amount;
        t.Notes = notes;
        return dm->AddTransactionToDB(t);
    }

    ScriptedPrompt prompt;
    TestHost host;
    std::unique_ptr<Tdm> dm;

private:
    static inline int FCounter = 0;
};

} // namespace uitest
