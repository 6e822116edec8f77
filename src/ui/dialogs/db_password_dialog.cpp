/*
 * Builds a modal prompt for a budget file's password: a masked line edit above Ok and Cancel
 * buttons, with Ok the default so Enter confirms. Its captions come from one static text table
 * that the constructor reads and DbPasswordTextSection hands to the translation machinery under
 * the window's name. GetPassword creates the dialog, runs it modally and copies the typed text out
 * only when it was accepted.
 */
#include "ui/dialogs/db_password_dialog.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "ui/window_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

enum { txCaption = 1, txPrompt, txOk, txCancel };

// A function-local static, built on the first call, so the constructor and the text section share
// the same table.
TWindowTexts& Texts() {
    static TWindowTexts texts{
        {txCaption, QStringLiteral("Database is protected")},
        {txPrompt, QStringLiteral("Please enter the password for your database:")},
        {txOk, QStringLiteral("Ok")},
        {txCancel, QStringLiteral("Cancel")},
    };
    return texts;
}

} // namespace

TfmDBPassword::TfmDBPassword(QWidget* parent) : QDialog(parent) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmDBPassword"), {&DbPasswordTextSection()});
    const TWindowTexts& tx = Texts();
    setObjectName(QStringLiteral("fmDBPassword"));
    setWindowTitle(tx[txCaption]);
    setModal(true);

    auto* laPrompt = new QLabel(tx[txPrompt], this);
    laPrompt->setObjectName(QStringLiteral("laPrompt"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    // Password echo mode masks the typed characters; text() still returns them unchanged.
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setMinimumWidth(260);
    laPrompt->setBuddy(edPassword);

    btOk = new QPushButton(tx[txOk], this);
    btOk->setObjectName(QStringLiteral("btOk"));
    // The default button fires on Enter while the line edit has focus, so typing the password and
    // pressing Enter accepts.
    btOk->setDefault(true);
    btCancel = new QPushButton(tx[txCancel], this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(laPrompt);
    layout->addWidget(edPassword);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(edPassword, btOk);
    setTabOrder(btOk, btCancel);
    edPassword->setFocus();
}

// The unique_ptr destroys the dialog on both return paths, after the text has been read.
bool TfmDBPassword::GetPassword(QString& password, QWidget* parent) {
    auto fm = std::make_unique<TfmDBPassword>(parent);
    // Cancel, Escape and closing the window all end as Rejected, which leaves password untouched.
    if (fm->exec() != QDialog::Accepted)
        return false;
    password = fm->edPassword->text();
    return true;
}

TTextSection& DbPasswordTextSection() {
    static TTextSection section = MakeTextSection(QStringLiteral("TfmDBPassword"), Texts(), 17000);
    return section;
}
