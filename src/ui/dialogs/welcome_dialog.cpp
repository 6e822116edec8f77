/*
 * Lets the user choose to create, reuse or restore a budget file from a backup, and edit the
 * file's path and alias. doWelcome fills the fields, from new default names or from the existing
 * TBudgetFile, and runs the dialog. On acceptance it writes the trimmed path and alias back into
 * that record and the backup path into backup, then returns the chosen action. SetAction keeps
 * FAction, the checked option and the backup row's visibility in step. Proceed accepts only after
 * CheckInput finds nothing wrong.
 */
#include "ui/dialogs/welcome_dialog.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "app/user_prompt.h"
#include "domain/data_module.h"
#include "ui/window_texts.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Keys of the local text table, numbered from 1 in declaration order.
enum {
    txCaptionAdd = 1,
    txCaptionEdit,
    txChoose,
    txCreate,
    txUseExisting,
    txRestore,
    txBackupLocation,
    txDatabaseLocation,
    txAlias,
    txProceed,
    txExit,
    txBrowse,
    txFilter,
    txAliasUsed,
    txFileNameUsed,
    txFileExists,
    txNoDirectory,
    txFileMissing,
};

TWindowTexts& Texts() {
    static TWindowTexts texts{
        {txCaptionAdd, QStringLiteral("Add New File")},
        {txCaptionEdit, QStringLiteral("Edit Existing File")},
        {txChoose, QStringLiteral("Please choose one of the following options:")},
        {txCreate, QStringLiteral("Create New Database")},
        {txUseExisting, QStringLiteral("Use existing Database")},
        {txRestore, QStringLiteral("Restore Database From Backup")},
        {txBackupLocation, QStringLiteral("Backup Location:")},
        {txDatabaseLocation, QStringLiteral("Database Location:")},
        {txAlias, QStringLiteral("Alias:")},
        {txProceed, QStringLiteral("Proceed")},
        {txExit, QStringLiteral("Exit")},
        {txBrowse, QStringLiteral("...")},
        {txFilter, QStringLiteral("Quillfen Files (*.qfdb *.mdb)")},
        {txAliasUsed, QStringLiteral("This alias is already used for another file.")},
        {txFileNameUsed, QStringLiteral("This file name is already used for another file.")},
        {txFileExists, QStringLiteral("This file name already exists.")},
        {txNoDirectory, QStringLiteral("Directory does not exist.")},
        {txFileMissing, QStringLiteral("This file name does not exist.")},
    };
    return texts;
}

// When the path's folder exists, its absolute path is returned, so the file dialog opens there
// with the name filled in. Otherwise the empty string leaves the start folder to QFileDialog.
QString StartFolderOf(const QString& path) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const QFileInfo info(trimmed);
    return info.absoluteDir().exists() ? info.absoluteFilePath() : QString();
}

} // namespace

TfmWelcome::TfmWelcome(Tdm& dm, TBudgetFile& aBudgetFile, QWidget* parent)
    : QDialog(parent), FDm(dm), FBudgetFile(aBudgetFile) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmWelcome"), {&WelcomeTextSection()});
    const TWindowTexts& tx = Texts();
    setObjectName(QStringLiteral("fmWelcome"));
    setModal(true);

    auto* laChoose = new QLabel(tx[txChoose], this);
    laChoose->setObjectName(QStringLiteral("laChoose"));
    QFont bold = laChoose->font();
    bold.setBold(true);
    laChoose->setFont(bold);

    rbCreate = new QRadioButton(tx[txCreate], this);
    rbCreate->setObjectName(QStringLiteral("rbCreate"));
    rbUseExisting = new QRadioButton(tx[txUseExisting], this);
    rbUseExisting->setObjectName(QStringLiteral("rbUseExisting"));
    rbRestore = new QRadioButton(tx[txRestore], this);
    rbRestore->setObjectName(QStringLiteral("rbRestore"));
    auto* options = new QButtonGroup(this);
    // The button ids are the action codes, so idClicked hands the code straight to SetAction.
    options->addButton(rbCreate, waCreate);
    options->addButton(rbUseExisting, waUseExisting);
    options->addButton(rbRestore, waRestore);

    laBackup = new QLabel(tx[txBackupLocation], this);
    laBackup->setObjectName(QStringLiteral("laBackup"));
    edBackup = new QLineEdit(this);
    edBackup->setObjectName(QStringLiteral("edBackup"));
    laBackup->setBuddy(edBackup);
    btBrowseBackup = new QToolButton(this);
    btBrowseBackup->setObjectName(QStringLiteral("btBrowseBackup"));
    btBrowseBackup->setText(tx[txBrowse]);

    auto* laDatabase = new QLabel(tx[txDatabaseLocation], this);
    laDatabase->setObjectName(QStringLiteral("laDatabase"));
    edDatabase = new QLineEdit(this);
    edDatabase->setObjectName(QStringLiteral("edDatabase"));
    edDatabase->setMinimumWidth(420);
    laDatabase->setBuddy(edDatabase);
    btBrowseDatabase = new QToolButton(this);
    btBrowseDatabase->setObjectName(QStringLiteral("btBrowseDatabase"));
    btBrowseDatabase->setText(tx[txBrowse]);

    auto* laAlias = new QLabel(tx[txAlias], this);
    laAlias->setObjectName(QStringLiteral("laAlias"));
    edAlias = new QLineEdit(this);
    edAlias->setObjectName(QStringLiteral("edAlias"));
    laAlias->setBuddy(edAlias);

    btProceed = new QPushButton(tx[txProceed], this);
    btProceed->setObjectName(QStringLiteral("btProceed"));
    btProceed->setDefault(true);
    btExit = new QPushButton(tx[txExit], this);
    btExit->setObjectName(QStringLiteral("btExit"));

    auto* optionBox = new QVBoxLayout;
    optionBox->setContentsMargins(16, 0, 0, 0);
    optionBox->addWidget(rbCreate);
    optionBox->addWidget(rbUseExisting);
    optionBox->addWidget(rbRestore);

    auto* fields = new QGridLayout;
    fields->addWidget(laBackup, 0, 0);
    fields->addWidget(edBackup, 0, 1);
    fields->addWidget(btBrowseBackup, 0, 2);
    fields->addWidget(laDatabase, 1, 0);
    fields->addWidget(edDatabase, 1, 1);
    fields->addWidget(btBrowseDatabase, 1, 2);
    fields->addWidget(laAlias, 2, 0);
    // The alias field spans the edit and browse columns, because it has no browse button.
    fields->addWidget(edAlias, 2, 1, 1, 2);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btProceed);
    buttons->addWidget(btExit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(laChoose);
    layout->addLayout(optionBox);
    layout->addSpacing(8);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(options, &QButtonGroup::idClicked, this, &TfmWelcome::SetAction);
    connect(btBrowseBackup, &QToolButton::clicked, this, &TfmWelcome::btBrowseBackupClick);
    connect(btBrowseDatabase, &QToolButton::clicked, this, &TfmWelcome::btBrowseDatabaseClick);
    connect(btProceed, &QPushButton::clicked, this, &TfmWelcome::btProceedClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(rbCreate, edBackup);
    setTabOrder(edBackup, btBrowseBackup);
    setTabOrder(btBrowseBackup, edDatabase);
    setTabOrder(edDatabase, btBrowseDatabase);
    setTabOrder(btBrowseDatabase, edAlias);
    setTabOrder(edAlias, btProceed);
    setTabOrder(btProceed, btExit);

    // This puts FAction, the options and the backup row into a consistent state. doWelcome then
    // sets the action that fits the dialog type.
    SetAction(waCreate);
}

void TfmWelcome::SetAction(int action) {
    FAction = action;
    // Any code other than restore or use-existing is treated as create.
    QRadioButton* rb = action == waRestore ? rbRestore : action == waUseExisting ? rbUseExisting : rbCreate;
    // setChecked emits no idClicked, so calling it here does not re-enter SetAction.
    if (!rb->isChecked())
        rb->setChecked(true);
    const bool restore = action == waRestore;
    // The backup row is shown only for a restore. Hidden fields keep their text, and CheckInput
    // reads edBackup only for a restore.
    laBackup->setVisible(restore);
    edBackup->setVisible(restore);
    btBrowseBackup->setVisible(restore);
}

void TfmWelcome::btBrowseBackupClick() {
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), StartFolderOf(edBackup->text()), Texts()[txFilter]);
    if (!file.isEmpty())
        edBackup->setText(QDir::toNativeSeparators(file));
}

void TfmWelcome::btBrowseDatabaseClick() {
    QFileDialog dialog(this, QString(), StartFolderOf(edDatabase->text()), Texts()[txFilter]);
    // The default suffix is appended when the chosen name has no suffix.
    dialog.setDefaultSuffix(QStringLiteral("qfdb"));
    if (FAction == waCreate) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Proceed reports an existing file itself, in the words of this dialog.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // Using or restoring needs an existing file, so only existing files can be picked.
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edDatabase->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

// Returns the message for the first failed check, or an empty string. The alias and file-name
// checks run for every action and are given the record being edited. Example: when creating with
// an empty name, the exists check is skipped and the folder check fails with the missing-directory
// message.
QString TfmWelcome::CheckInput() const {
    const TWindowTexts& tx = Texts();
    const QString alias = edAlias->text().trimmed();
    const QString fileName = edDatabase->text().trimmed();
    const QFileInfo file(fileName);
    // An empty name would resolve against the working folder, so it counts as a missing folder.
    const bool folderExists = !fileName.isEmpty() && file.absoluteDir().exists();

    if (FDm.IsBudgetFileAliasExists(alias, &FBudgetFile))
        return tx[txAliasUsed];
    if (FDm.IsBudgetFileFileNameExists(fileName, &FBudgetFile))
        return tx[txFileNameUsed];
    if (FAction == waCreate && !fileName.isEmpty() && file.exists())
        return tx[txFileExists];
    if (FAction == waCreate && !folderExists)
        return tx[txNoDirectory];
    // isFile fails for a folder as well as for a missing path.
    if (FAction == waUseExisting && !file.isFile())
        return tx[txFileMissing];
    // A restore needs a copy to restore from and a folder to restore into; without them it could
    // only fail later, and silently.
    if (FAction == waRestore && !folderExists)
        return tx[txNoDirectory];
    if (FAction == waRestore && !QFileInfo(edBackup->text().trimmed()).isFile())
        return tx[txFileMissing];
    return QString();
}

void TfmWelcome::btProceedClick() {
    const QString failure = CheckInput();
    if (!failure.isEmpty()) {
        // The message is shown and the dialog stays open for correction.
        ShowMessageBox(failure, mb::ICONINFORMATION);
        return;
    }
    accept();
}

int TfmWelcome::doWelcome(Tdm& dm, TBudgetFile& aBudgetFile, QString& backup, int DialogType, QWidget* parent) {
    auto fm = std::make_unique<TfmWelcome>(dm, aBudgetFile, parent);
    const TWindowTexts& tx = Texts();
    // Any dialog type other than dtAdd opens the record for editing, preset to use the existing
    // file.
    if (DialogType == dtAdd) {
        fm->setWindowTitle(tx[txCaptionAdd]);
        fm->edDatabase->setText(dm.GetNewBudgetFileName(false));
        fm->edAlias->setText(dm.GetNewBudgetAlias());
        fm->SetAction(waCreate);
    } else {
        fm->setWindowTitle(tx[txCaptionEdit]);
        fm->edDatabase->setText(aBudgetFile.FileName);
        fm->edAlias->setText(aBudgetFile.Alias);
        fm->SetAction(waUseExisting);
    }
    // The backup path is filled in whatever the action, but it is shown only for a restore.
    fm->edBackup->setText(backup);
    fm->edAlias->setFocus();

    // On cancel, the record and backup are left untouched.
    if (fm->exec() != QDialog::Accepted)
        return waCancelled;
    aBudgetFile.FileName = fm->edDatabase->text().trimmed();
    aBudgetFile.Alias = fm->edAlias->text().trimmed();
    backup = fm->edBackup->text().trimmed();
    // FAction holds the action last set by SetAction, either from a click or from the setup above.
    return fm->FAction;
}

TTextSection& WelcomeTextSection() {
    static TTextSection section = MakeTextSection(QStringLiteral("TfmWelcome"), Texts(), 26000);
    return section;
}
