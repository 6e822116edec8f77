/*
 * Builds the two update dialogs over one shared text table. TfmUpdateCheck asks whether to look
 * for an update and edits the two update settings. TfmSelfUpdate shows a found version and drives
 * the updater's download. It reacts to the updater's progress and downloaded signals, hands a good
 * download to the install callback and records an outcome before closing. Both dialogs register
 * their text sections before building widgets, and the sections number the table's entries in two
 * separate ranges.
 */
#include "ui/update/update_dialogs.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "app/utilities.h"
#include "ui/widgets/web_link.h"
#include "ui/window_texts.h"
#include "update/self_updater.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Ids 1 to 6 belong to the check question's section and 20 to 29 to the update dialog's section;
// Checking and CancelButton therefore sit in the latter, although TfmUpdateCheck's static text
// helpers read them.
enum : int {
    CheckCaption = 1,
    CheckQuestion,
    RemindToCheck,
    CheckQuietly,
    CheckButton,
    CloseButton,
    UpdateCaption = 20,
    NewVersion,
    AdditionalDetails,
    UpdateNow,
    Later,
    OpenDownloadPage,
    PackagedInstall,
    NotStarted,
    Checking,
    CancelButton,
};

// One static table for both dialogs; the two sections below bind its entries, and every caller
// reads it by id.
TWindowTexts& Texts() {
    static TWindowTexts texts{
        {CheckCaption, QStringLiteral("Check for updates")},
        {CheckQuestion, QStringLiteral("Would you like to check if an updated version is available (internet "
                                       "connection is required)? If you have a firewall active, please check its "
                                       "messages to let the application access our website.")},
        {RemindToCheck, QStringLiteral("Remind to check for updates")},
        {CheckQuietly, QStringLiteral("Check periodically and quietly")},
        {CheckButton, QStringLiteral("Check")},
        {CloseButton, QStringLiteral("Close")},
        {UpdateCaption, QStringLiteral("Auto Update")},
        {NewVersion, QStringLiteral("New version %s is available!")},
        {AdditionalDetails, QStringLiteral("Additional details:")},
        {UpdateNow, QStringLiteral("Update Now")},
        {Later, QStringLiteral("Later")},
        {OpenDownloadPage, QStringLiteral("Open Download Page")},
        {PackagedInstall, QStringLiteral("Quillfen was installed by your system's package manager; please update it "
                                         "there, or get the new version from the download page.")},
        {NotStarted, QStringLiteral("The new version was downloaded and verified, but it could not be started.")},
        {Checking, QStringLiteral("Checking for updates...")},
        {CancelButton, QStringLiteral("Cancel")},
    };
    return texts;
}

} // namespace

// Read from the table on each call, so these return the texts as they stand at that moment.
QString TfmUpdateCheck::CheckingText() {
    return Texts()[Checking];
}
QString TfmUpdateCheck::CancelText() {
    return Texts()[CancelButton];
}
QString TfmUpdateCheck::CaptionText() {
    return Texts()[CheckCaption];
}

// ---- the question -----------------------------------------------------------------------------------

TfmUpdateCheck::TfmUpdateCheck(const TUpdateSettings& settings, QWidget* parent) : QDialog(parent) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmUpdateCheck"), {&UpdateCheckTextSection()});
    setObjectName(QStringLiteral("fmUpdateCheck"));
    setWindowTitle(Texts()[CheckCaption]);
    auto* question = new QLabel(Texts()[CheckQuestion], this);
    question->setWordWrap(true);
    question->setMinimumWidth(380);
    ckDoChecks = new QCheckBox(Texts()[RemindToCheck], this);
    ckDoChecks->setObjectName(QStringLiteral("ckDoChecks"));
    ckDoChecks->setChecked(settings.DoChecks);
    ckDoQuietly = new QCheckBox(Texts()[CheckQuietly], this);
    ckDoQuietly->setObjectName(QStringLiteral("ckDoQuietly"));
    ckDoQuietly->setChecked(settings.DoQuietly);
    auto* buttons = new QDialogButtonBox(this);
    btCheck = buttons->addButton(Texts()[CheckButton], QDialogButtonBox::ActionRole);
    btCheck->setObjectName(QStringLiteral("btCheck"));
    btCheck->setDefault(true);
    btClose = buttons->addButton(Texts()[CloseButton], QDialogButtonBox::ActionRole);
    btClose->setObjectName(QStringLiteral("btClose"));
    // Both buttons mark the settings as stored before ending the dialog; closing by the frame goes
    // through QDialog's reject and leaves FStored false.
    connect(btCheck, &QPushButton::clicked, this, [this] {
        FStored = true;
        done(Accepted);
    });
    connect(btClose, &QPushButton::clicked, this, [this] {
        FStored = true;
        done(Rejected);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(question);
    layout->addSpacing(8);
    layout->addWidget(ckDoChecks);
    layout->addWidget(ckDoQuietly);
    layout->addWidget(buttons);
}

void TfmUpdateCheck::keyPressEvent(QKeyEvent* event) {
    // Pressing the button rather than rejecting means Escape also stores the settings and ends
    // with Rejected.
    if (event->key() == Qt::Key_Escape) { // Escape is the "Close" button
        btClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

TUpdateSettings TfmUpdateCheck::Settings() const {
    return {ckDoChecks->isChecked(), ckDoQuietly->isChecked()};
}

bool TfmUpdateCheck::CheckForUpdate(TUpdateSettings& settings, QWidget* parent) {
    TfmUpdateCheck dialog(settings, parent);
    // Only the Check button ends with Accepted; settings are copied back only when one of the two
    // buttons was pressed.
    const bool check = dialog.exec() == Accepted;
    if (dialog.Stored())
        settings = dialog.Settings();
    return check;
}

// ---- the update -------------------------------------------------------------------------------------

TfmSelfUpdate::TfmSelfUpdate(TSelfUpdater& updater, bool canReplace, const QString& productUrl,
                             std::function<bool(const QString&)> install, QWidget* parent)
    : QDialog(parent), FUpdater(updater), FCanReplace(canReplace), FProductUrl(productUrl),
      FInstall(std::move(install)) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmSelfUpdate"), {&SelfUpdateTextSection()});
    setObjectName(QStringLiteral("fmSelfUpdate"));
    setWindowTitle(Texts()[UpdateCaption]);
    laNewVersion = new QLabel(Texts()[NewVersion].replace(QStringLiteral("%s"), updater.NewVersion()), this);
    laNewVersion->setObjectName(QStringLiteral("laNewVersion"));
    QFont bold = laNewVersion->font();
    bold.setBold(true);
    laNewVersion->setFont(bold);
    meDescription = new QPlainTextEdit(updater.Description(), this);
    meDescription->setObjectName(QStringLiteral("meDescription"));
    meDescription->setReadOnly(true);
    meDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    laProductLink = new TWebLink(productUrl, productUrl, this);
    laProductLink->setObjectName(QStringLiteral("laProductLink"));
    // Hidden until the updater's first progress signal shows it; the percent values fill the 0 to
    // 100 range.
    pbDownload = new QProgressBar(this);
    pbDownload->setObjectName(QStringLiteral("pbDownload"));
    pbDownload->setRange(0, 100);
    pbDownload->hide();

    auto* buttons = new QDialogButtonBox(this);
    // Without canReplace, the same button opens the download page instead; UpdateNowClick tells
    // the two cases apart by FCanReplace.
    btUpdateNow = buttons->addButton(Texts()[canReplace ? UpdateNow : OpenDownloadPage], QDialogButtonBox::ActionRole);
    btUpdateNow->setObjectName(QStringLiteral("btUpdateNow"));
    btUpdateNow->setDefault(true);
    btLater = buttons->addButton(Texts()[Later], QDialogButtonBox::RejectRole);
    btLater->setObjectName(QStringLiteral("btLater"));
    connect(btUpdateNow, &QPushButton::clicked, this, &TfmSelfUpdate::UpdateNowClick);
    // Later has the reject role, so it arrives here and runs the reject override that cancels the
    // download.
    connect(buttons, &QDialogButtonBox::rejected, this, &TfmSelfUpdate::reject);
    // The lambda is connected with this dialog as context, so the connection ends when the dialog
    // is destroyed.
    connect(&FUpdater, &TSelfUpdater::progress, this, [this](int percent) {
        pbDownload->show();
        pbDownload->setValue(percent);
    });
    connect(&FUpdater, &TSelfUpdater::downloaded, this, &TfmSelfUpdate::Downloaded);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(laNewVersion);
    layout->addWidget(new QLabel(Texts()[AdditionalDetails], this));
    layout->addWidget(meDescription, 1);
    // The package-manager note appears only when the program may not replace itself.
    if (!canReplace) {
        auto* note = new QLabel(Texts()[PackagedInstall], this);
        note->setObjectName(QStringLiteral("laPackagedInstall"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addWidget(laProductLink);
    layout->addWidget(pbDownload);
    layout->addWidget(buttons);
    resize(460, 320);
}

void TfmSelfUpdate::UpdateNowClick() {
    // A package-manager install only opens the page and ends as soLater; no download starts.
    if (!FCanReplace) {
        OpenURL(FProductUrl);
        Finish(soLater);
        return;
    }
    // Disabled so a second click cannot start Proceed again; the dialog stays open until
    // Downloaded ends it.
    btUpdateNow->setEnabled(false);
    FUpdater.Proceed();
}

void TfmSelfUpdate::Downloaded(bool ok) {
    // Confirmed only when the download succeeded and the install callback exists and returns true.
    if (ok && FInstall && FInstall(FUpdater.DownloadedFile())) {
        Finish(soConfirmed);
        return;
    }
    // A good download that could not be started reports NotStarted; a failed download reports the
    // updater's own error text.
    FFailure = ok ? Texts()[NotStarted] : FUpdater.ErrorText();
    Finish(soFailed);
}

void TfmSelfUpdate::reject() {
    // Stops a running download before the dialog goes: the connection is dropped and the partial file
    // deleted before this returns.
    FUpdater.Cancel();
    // Finish calls done rather than reject, so this override is not entered again.
    Finish(soLater);
}

void TfmSelfUpdate::Finish(Outcome outcome) {
    // Set before done, because done ends the dialog's exec and callers read Result right after.
    FOutcome = outcome;
    done(outcome == soConfirmed ? Accepted : Rejected);
}

// Ids CheckCaption to CloseButton, 1 to 6, become numbers 64001 to 64006.
TTextSection& UpdateCheckTextSection() {
    static TTextSection section =
        MakeTextSection(QStringLiteral("TfmUpdateCheck"), Texts(), 64000, CheckCaption, CloseButton);
    return section;
}

// A base of 31001 - 20 puts UpdateCaption at 31001 and CancelButton, id 29, at 31010.
TTextSection& SelfUpdateTextSection() {
    static TTextSection section =
        MakeTextSection(QStringLiteral("TfmSelfUpdate"), Texts(), 31001 - UpdateCaption, UpdateCaption, CancelButton);
    return section;
}
