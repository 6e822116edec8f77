/*
 * Builds the about dialog as two tabs: an information page with the program icon, an enlarged bold
 * product name, the version and a link to the product site, and a thanks page holding two
 * captioned links. Every visible string comes from one static table keyed by the enum below.
 * AboutTextSection hands that same table to the translation machinery, and the constructor
 * registers the window with it before any widget is made. ShowForm is the usual entry point: it
 * builds the box on the stack, runs it modally and destroys it on return.
 */
#include "ui/main/about_box.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "app/version.h"
#include "ui/program_icon.h"
#include "ui/widgets/web_link.h"
#include "ui/window_texts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Keys into the text table start at 1 and follow declaration order, so inserting a key in the
// middle renumbers every key after it.
enum : int {
    Caption = 1,
    InfoPage,
    ThanksPage,
    ProductName,
    VersionLabel,
    OkButton,
    AppIconCaption,
    ToolbarIconsCaption,
    IconMaker,
    ToolbarIconMaker
};

// Built on the first call and kept for the run, so the constructor and AboutTextSection share a
// single table.
TWindowTexts& Texts() {
    static TWindowTexts texts{
        {Caption, QStringLiteral("About")},
        {InfoPage, QStringLiteral("Info")},
        {ThanksPage, QStringLiteral("Thanks")},
        {ProductName, QStringLiteral("Quillfen")},
        {VersionLabel, QStringLiteral("Version")},
        {OkButton, QStringLiteral("OK")},
        {AppIconCaption, QStringLiteral("Application icon:")},
        {ToolbarIconsCaption, QStringLiteral("Toolbar icons:")},
        {IconMaker, QStringLiteral("The Quillfen developers")},
        {ToolbarIconMaker, QStringLiteral("The Qt Project")},
    };
    return texts;
}

const QString kToolbarIconsSite = QStringLiteral("https://www.qt.io");

} // namespace

TfmAbout::TfmAbout(const QString& siteAddress, QWidget* parent) : QDialog(parent) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmAbout"), {&AboutTextSection()});
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(Texts()[Caption]);
    setMinimumSize(352, 311);

    pcAbout = new QTabWidget(this);
    pcAbout->setObjectName(QStringLiteral("pcAbout"));

    auto* info = new QWidget(pcAbout);
    auto* infoLayout = new QVBoxLayout(info);
    auto* icon = new QLabel(info);
    icon->setObjectName(QStringLiteral("imIcon"));
    icon->setPixmap(ProgramIcon().pixmap(48, 48));
    icon->setAlignment(Qt::AlignCenter);
    laProduct = new QLabel(Texts()[ProductName], info);
    laProduct->setObjectName(QStringLiteral("laProduct"));
    QFont bold = laProduct->font();
    bold.setBold(true);
    // The name is drawn at one and a half times the label's own point size; a 9-point font becomes
    // 13.5 points.
    bold.setPointSizeF(bold.pointSizeF() * 1.5);
    laProduct->setFont(bold);
    laProduct->setAlignment(Qt::AlignCenter);
    // Only the word before the space comes from the text table, so the version number itself is
    // never translated.
    laVersion = new QLabel(Texts()[VersionLabel] + u' ' + QuillfenVersion(), info);
    laVersion->setObjectName(QStringLiteral("laVersion"));
    laVersion->setAlignment(Qt::AlignCenter);
    laVersion->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The shown text is the bare site address, while a click goes to that address with the running
    // version added as a query parameter.
    laProductLink =
        new TWebLink(siteAddress, siteAddress + QStringLiteral("/fromapp?version=") + QuillfenVersion(), info);
    laProductLink->setObjectName(QStringLiteral("laProductLink"));
    laProductLink->setAlignment(Qt::AlignCenter);
    infoLayout->addStretch();
    infoLayout->addWidget(icon);
    infoLayout->addWidget(laProduct);
    infoLayout->addWidget(laVersion);
    infoLayout->addSpacing(12);
    infoLayout->addWidget(laProductLink);
    infoLayout->addStretch();
    pcAbout->addTab(info, Texts()[InfoPage]);

    auto* thanks = new QWidget(pcAbout);
    auto* thanksLayout = new QFormLayout(thanks);
    // The application icon credit links to the same product site as the Info page.
    laIconMaker = new TWebLink(Texts()[IconMaker], siteAddress, thanks);
    laIconMaker->setObjectName(QStringLiteral("laIconMaker"));
    laToolbarIconMaker = new TWebLink(Texts()[ToolbarIconMaker], kToolbarIconsSite, thanks);
    laToolbarIconMaker->setObjectName(QStringLiteral("laToolbarIconMaker"));
    thanksLayout->addRow(Texts()[AppIconCaption], laIconMaker);
    thanksLayout->addRow(Texts()[ToolbarIconsCaption], laToolbarIconMaker);
    pcAbout->addTab(thanks, Texts()[ThanksPage]);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Texts()[OkButton], QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcAbout);
    layout->addWidget(buttons);
}

// The box lives on the stack: exec blocks until OK or Escape closes it, and the box is destroyed
// when ShowForm returns.
void TfmAbout::ShowForm(QWidget* parent, const QString& siteAddress) {
    TfmAbout box(siteAddress, parent);
    box.exec();
}

// Created once, on first use, from the same Texts() table that the constructor reads.
TTextSection& AboutTextSection() {
    static TTextSection section = MakeTextSection(QStringLiteral("TfmAbout"), Texts(), 10000);
    return section;
}
