/*
 * Builds a modal dialog with two masked password fields and a bold red warning. The dialog closes
 * as Accepted only when both fields hold the same text. GetPassword creates the dialog, runs it
 * modally and, on acceptance, copies out the first field, which may be empty. The widgets and the
 * translation section both read their strings from one shared static table.
 */
#include "ui/dialogs/set_db_password_dialog.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "app/user_prompt.h"
#include "ui/window_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// Keys of the local text table, numbered from 1 in declaration order.
enum { txCaption = 1, txNewPassword, txConfirm, txWarning, txSet, txCancel, txMismatch };

// The function-local static is built on first use, by either the constructor or
// SetDbPasswordTextSection, and both share it from then on.
TWindowTexts& Texts() {
    static TWindowTexts texts{
        {txCaption, QStringLiteral("Set Password")},
        {txNewPassword,
         QStringLiteral("Please enter new password for your database (or leave empty to remove existing):")},
        {txConfirm, QStringLiteral("Please confirm new password:")},
        {txWarning, QStringLiteral("Warning: Please have this password saved in a safe place!")},
        {txSet, QStringLiteral("Set")},
        {txCancel, QStringLiteral("Cancel")},
        {txMismatch, QStringLiteral("Passwords in both text boxes should match.")},
    };
    return texts;
}

} // namespace

TfmSetDBPassword::TfmSetDBPassword(QWidget* parent) : QDialog(parent) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmSetDBPassword"), {&SetDbPasswordTextSection()});
    const TWindowTexts& tx = Texts();
    setObjectName(QStringLiteral("fmSetDBPassword"));
    setWindowTitle(tx[txCaption]);
    setModal(true);

    auto* laPassword = new QLabel(tx[txNewPassword], this);
    laPassword->setObjectName(QStringLiteral("laPassword"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    laPassword->setBuddy(edPassword);

    auto* laConfirm = new QLabel(tx[txConfirm], this);
    laConfirm->setObjectName(QStringLiteral("laConfirm"));
    edConfirm = new QLineEdit(this);
    edConfirm->setObjectName(QStringLiteral("edConfirm"));
    edConfirm->setEchoMode(QLineEdit::Password);
    laConfirm->setBuddy(edConfirm);

    auto* laWarning = new QLabel(tx[txWarning], this);
    laWarning->setObjectName(QStringLiteral("laWarning"));
    QFont bold = laWarning->font();
    bold.setBold(true);
    laWarning->setFont(bold);
    QPalette red = laWarning->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    laWarning->setPalette(red);

    btSet = new QPushButton(tx[txSet], this);
    btSet->setObjectName(QStringLiteral("btSet"));
    // As the default button, Set also fires on Enter in either field, so the match check runs for
    // keyboard users too.
    btSet->setDefault(true);
    btCancel = new QPushButton(tx[txCancel], this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSet);
    buttons->addWidget(btCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(laPassword);
    layout->addWidget(edPassword);
    layout->addSpacing(4);
    layout->addWidget(laConfirm);
    layout->addWidget(edConfirm);
    layout->addSpacing(8);
    layout->addWidget(laWarning);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // SetFixedSize sizes the dialog to its layout's hint and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btSet, &QPushButton::clicked, this, &TfmSetDBPassword::btSetClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(edPassword, edConfirm);
    setTabOrder(edConfirm, btSet);
    setTabOrder(btSet, btCancel);
    edPassword->setFocus();
}

void TfmSetDBPassword::btSetClick() {
    // The comparison is on the exact text. Two empty fields match and are accepted, which yields
    // an empty password.
    if (edPassword->text() != edConfirm->text()) {
        ShowMessageBox(Texts()[txMismatch], mb::ICONINFORMATION);
        // Focus moves to the confirmation and its text is selected, so retyping replaces it.
        // Because accept is not called, the dialog stays open.
        edConfirm->setFocus();
        edConfirm->selectAll();
        return;
    }
    accept();
}

bool TfmSetDBPassword::GetPassword(QString& password, QWidget* parent) {
    // The unique_ptr deletes the dialog whichever way GetPassword returns.
    auto fm = std::make_unique<TfmSetDBPassword>(parent);
    // Cancel, Escape and closing the window all give Rejected, and password is then left
    // unchanged.
    if (fm->exec() != QDialog::Accepted)
        return false;
    // The text is read here, before fm goes out of scope and deletes the dialog and its fields.
    password = fm->edPassword->text();
    return true;
}

TTextSection& SetDbPasswordTextSection() {
    static TTextSection section = MakeTextSection(QStringLiteral("TfmSetDBPassword"), Texts(), 22000);
    return section;
}
