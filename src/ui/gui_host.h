#pragma once

#include "domain/data_module_host.h"

#include <QPointer>

class QProgressDialog;
class QWidget;

// Answers the data module's questions with the program's dialogs and message boxes. While it lives
// it is also the process's user prompt (ShowMessageBox) and opens web addresses and files in the
// desktop's default programs.
class TGuiTdmHost : public ITdmHost {
public:
    TGuiTdmHost();
    ~TGuiTdmHost() override;
    TGuiTdmHost(const TGuiTdmHost&) = delete;
    TGuiTdmHost& operator=(const TGuiTdmHost&) = delete;

    int MessageBox(const QString& text, int flags, const QString& caption) override;
    QString ChooseFolder(const QString& prompt, const QString& startFolder) override;
    bool GetPassword(QString& password) override;
    TBudgetFile* ChooseBudgetFile(Tdm& dm, TBudgetFile* current) override;
    int AskBudgetFile(Tdm& dm, TBudgetFile& aBudgetFile, QString& backup, int dialogType) override;
    bool RunInitialCategorySetup(Tdm& dm, const std::function<bool(const QString&)>& exists,
                                 const std::function<int(TCategory&)>& add) override;
    // A modal progress dialog with a Cancel button while long work runs; it closes when done
    // reaches total. The modal dialog keeps every other window from taking input meanwhile.
    bool ReportProgress(const QString& what, int done, int total) override;

    // The window that owns the dialogs: the active modal dialog or window, else none.
    static QWidget* DialogParent();

private:
    IUserPrompt* FPreviousPrompt;
    QPointer<QProgressDialog> FProgress;
};

// Opens target (a web address or a file) with the desktop's default program.
bool OpenWithDesktop(const QString& target);
