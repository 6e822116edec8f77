/*
 * Builds the modal backup-settings dialog: a folder field with a browse button, a name-suffix
 * field and a spin box for the number of history copies. GetSettings is the entry point. It
 * creates the dialog, loads the fields from a TBackupSettings, runs it, and writes the fields back
 * only when Save accepted it. The captions come from one shared text table, which the translation
 * section is also built from.
 */
#include "ui/dialogs/backup_setup_dialog.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "ui/window_texts.h"

#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Keys into the text table below, numbered from 1.
enum { txCaption = 1, txLocation, txSuffix, txHistories, txSave, txCancel, txBrowse };

// A function-local static, so the table is built once on first use and the same object serves both
// the constructor and BackupSetupTextSection.
TWindowTexts& Texts() {
    static TWindowTexts texts{
        {txCaption, QStringLiteral("Backup Settings")},
        {txLocation, QStringLiteral("Backup location:")},
        {txSuffix, QStringLiteral("Backup Name Suffix:")},
        {txHistories, QStringLiteral("History Copies:")},
        {txSave, QStringLiteral("Save")},
        {txCancel, QStringLiteral("Cancel")},
        {txBrowse, QStringLiteral("...")},
    };
    return texts;
}

// Range of the history spin box. QSpinBox::setValue clamps into it, so a stored 25 is shown as 20.
enum { kMinHistories = 0, kMaxHistories = 20 };

} // namespace

// Every widget and layout is parented to the dialog, directly or through the top layout, so Qt
// deletes them with it.
TfmBackupSetup::TfmBackupSetup(QWidget* parent) : QDialog(parent) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmBackupSetup"), {&BackupSetupTextSection()});
    const TWindowTexts& tx = Texts();
    setObjectName(QStringLiteral("fmBackupSetup"));
    setWindowTitle(tx[txCaption]);
    setModal(true);

    edLocation = new QLineEdit(this);
    edLocation->setObjectName(QStringLiteral("edLocation"));
    edLocation->setMinimumWidth(320);
    btBrowse = new QToolButton(this);
    btBrowse->setObjectName(QStringLiteral("btBrowse"));
    btBrowse->setText(tx[txBrowse]);
    auto* location = new QHBoxLayout;
    location->addWidget(edLocation, 1);
    location->addWidget(btBrowse);

    edSuffix = new QLineEdit(this);
    edSuffix->setObjectName(QStringLiteral("edSuffix"));
    edHistories = new QSpinBox(this);
    edHistories->setObjectName(QStringLiteral("edHistories"));
    edHistories->setRange(kMinHistories, kMaxHistories);

    btSave = new QPushButton(tx[txSave], this);
    btSave->setObjectName(QStringLiteral("btSave"));
    btSave->setDefault(true);
    btCancel = new QPushButton(tx[txCancel], this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* form = new QFormLayout;
    form->addRow(tx[txLocation], location);
    form->addRow(tx[txSuffix], edSuffix);
    form->addRow(tx[txHistories], edHistories);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSave);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog takes the size of its layout and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btBrowse, &QToolButton::clicked, this, &TfmBackupSetup::btBrowseClick);
    // Save and Cancel only close the dialog; GetSettings copies the fields out only when the
    // result is Accepted.
    connect(btSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Tab order follows the visual order, top to bottom and then the two buttons.
    setTabOrder(edLocation, btBrowse);
    setTabOrder(btBrowse, edSuffix);
    setTabOrder(edSuffix, edHistories);
    setTabOrder(edHistories, btSave);
    setTabOrder(btSave, btCancel);
    edLocation->setFocus();
}

void TfmBackupSetup::btBrowseClick() {
    // The directory chooser opens on whatever folder is currently typed.
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), edLocation->text());
    // An empty result means the chooser was cancelled, and the field is left as it was. Otherwise
    // "/home/u/bak" becomes "/home/u/bak/", and on Windows "C:/data" becomes "C:\data\".
    if (folder.isEmpty())
        return;
    // The copies' names are made by appending to the location, so it keeps its trailing separator.
    edLocation->setText(
        QDir::toNativeSeparators(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')));
}

// The unique_ptr destroys the dialog on both return paths. On cancel, Settings is left untouched
// and false is returned.
bool TfmBackupSetup::GetSettings(store::TBackupSettings& Settings, QWidget* parent) {
    auto fm = std::make_unique<TfmBackupSetup>(parent);
    fm->edLocation->setText(Settings.Location);
    fm->edSuffix->setText(Settings.Suffix);
    // Values outside 0..20 are clamped by the spin box.
    fm->edHistories->setValue(Settings.Histories);
    if (fm->exec() != QDialog::Accepted)
        return false;
    Settings.Location = fm->edLocation->text();
    Settings.Suffix = fm->edSuffix->text();
    // An edit left half-typed (empty) counts as one copy, as the setting has always been read.
    fm->edHistories->interpretText();
    Settings.Histories = fm->edHistories->cleanText().isEmpty() ? 1 : fm->edHistories->value();
    return true;
}

TTextSection& BackupSetupTextSection() {
    // Built once, under the same window name that the constructor registers with TranslateWindow.
    static TTextSection section = MakeTextSection(QStringLiteral("TfmBackupSetup"), Texts(), 12000);
    return section;
}
