#pragma once

#include "domain/data_module.h"
#include "scripted_tdm_host.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A data module on a fresh budget file made through the real schema check, with the schedule types
// and category lists loaded as after opening a file.
class BudgetTest : public ::testing::Test {
protected:
    void SetUp() override;

    int AddCategory(const QString& name, int type, const QString& group = QString());
    int AddTransaction(const QDate& date, int type, double in, double out, int catid, const QString& notes = QString(),
                       int atid = 0);
    int AddSchedule(const QDate& next, const QDate& end, int code, int type, double in, double out, int catid = 0,
                    bool hold = false);
    // Runs a statement with no parameters on the budget file (raw rows a user's other tools may leave).
    void Exec(const QString& sql);

    QTemporaryDir dir;
    QString fileName;
    ScriptedTdmHost host; // answers the data module's questions from a script
    std::unique_ptr<Tdm> dm;
};
