/*
 * Lets the user write or edit a language file in a two-column table and save it. FillLanguages
 * fills the two language lists. Load rebuilds the table from the target language's file, showing
 * beside each entry the text that the base language has for the same section and number. Each
 * right-hand cell keeps the entry's name or the raw line in its data, so EditorLines can write the
 * file back row by row. Save writes those lines with QSaveFile, asks for another place when that
 * fails and offers to upload the file through SendLanguageFile, while FDirty stops language
 * changes from reloading over the user's edits.
 */
#include "ui/dialogs/self_translate_dialog.h"

#include "app/translator.h"
#include "app/user_prompt.h"
#include "ui/message_box.h"
#include "ui/text_sections.h"
#include "ui/window_texts.h"
#include "ui/window_translation.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHttpMultiPart>
#include <QLabel>
#include <QMimeDatabase>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Keys of the editor's texts. The numbers have gaps, and only the keys listed here have defaults
// in Texts().
enum : int {
    txCaption = 1,
    txCreateNew,
    txEditExisting,
    txStep3 = 5,
    txLoad = 7,
    txOriginal,
    txTranslation,
    txSave,
    txSaveFailed,
    txReceived,
    txSendFailed,
    txSendQuestion,
    txBasedOn,
    txSaveTitle,
    txFilter,
};

// One shared table for the constructor, Save, SendLanguageFile and SelfTranslateTextSection.
TWindowTexts& Texts() {
    static TWindowTexts texts{
        {txCaption, QStringLiteral("Translate yourself! (Thank you in advance!)")},
        {txCreateNew, QStringLiteral("Create New Translation")},
        {txEditExisting, QStringLiteral("Edit Existing Translation")},
        {txStep3, QStringLiteral("Translation:")},
        {txLoad, QStringLiteral("Load")},
        {txOriginal, QStringLiteral("Original")},
        {txTranslation, QStringLiteral("Translation")},
        {txSave, QStringLiteral("Save")},
        {txSaveFailed, QStringLiteral("Could not save the language file. Please select another location")},
        {txReceived, QStringLiteral("Received response:")},
        {txSendFailed, QStringLiteral("Unable to send the file. Please send it by e-mail to %s")},
        {txSendQuestion,
         QStringLiteral("Would you like to send the language file to us to be included on the official release?")},
        {txBasedOn, QStringLiteral("Based on:")},
        {txSaveTitle, QStringLiteral("Save the language file")},
        {txFilter, QStringLiteral("Language files (*.lng)")},
    };
    return texts;
}

const QString kSupportAddress = QStringLiteral("support@quillfen.org");

// The name (number) of an entry line, empty for a line without "=".
QString EntryName(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.left(eq).trimmed();
}
// The text after the first "=", trimmed, or empty when there is no "=". Example: "12 = Save as =
// file" gives the name "12" and the text "Save as = file".
QString EntryText(const QString& line) {
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1).trimmed();
}

} // namespace

TfmSelfTranslate::TfmSelfTranslate(QWidget* parent) : QDialog(parent) {
    TranslateWindow(*this, QStringLiteral("TfmSelfTranslate"), {&SelfTranslateTextSection()});
    const TWindowTexts& tx = Texts();
    setObjectName(QStringLiteral("TfmSelfTranslate"));
    setWindowTitle(tx[txCaption]);

    rbCreateNewTranslation = new QRadioButton(tx[txCreateNew], this);
    rbCreateNewTranslation->setObjectName(QStringLiteral("rbCreateNewTranslation"));
    rbCreateNewTranslation->setChecked(true);
    rbEditExistingTranslation = new QRadioButton(tx[txEditExisting], this);
    rbEditExistingTranslation->setObjectName(QStringLiteral("rbEditExistingTranslation"));
    cbLanguageLocale = new QComboBox(this);
    cbLanguageLocale->setObjectName(QStringLiteral("cbLanguageLocale"));
    laBasedOn = new QLabel(tx[txBasedOn], this);
    laBasedOn->setObjectName(QStringLiteral("laBasedOn"));
    cbExistingLanguageLocale = new QComboBox(this);
    cbExistingLanguageLocale->setObjectName(QStringLiteral("cbExistingLanguageLocale"));
    btLoad = new QPushButton(tx[txLoad], this);
    btLoad->setObjectName(QStringLiteral("btLoad"));
    auto* laStep3 = new QLabel(tx[txStep3], this);
    laStep3->setObjectName(QStringLiteral("laStep3"));
    // Starts with two columns and no rows; Load adds one row per line of the language file.
    listTranslation = new QTableWidget(0, 2, this);
    listTranslation->setObjectName(QStringLiteral("listTranslation"));
    listTranslation->setHorizontalHeaderLabels({tx[txOriginal], tx[txTranslation]});
    listTranslation->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    listTranslation->verticalHeader()->setVisible(false);
    btSave = new QPushButton(tx[txSave], this);
    btSave->setObjectName(QStringLiteral("btSave"));

    auto* choice = new QGridLayout;
    choice->addWidget(rbCreateNewTranslation, 0, 0);
    choice->addWidget(cbLanguageLocale, 0, 1);
    choice->addWidget(laBasedOn, 1, 0, Qt::AlignRight);
    choice->addWidget(rbEditExistingTranslation, 2, 0);
    // The existing-language list spans rows 1 and 2, so it sits beside both "Based on:" and the
    // edit option.
    choice->addWidget(cbExistingLanguageLocale, 1, 1, 2, 1, Qt::AlignVCenter);
    choice->addWidget(btLoad, 1, 2);
    choice->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btSave);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(laStep3);
    layout->addWidget(listTranslation, 1);
    layout->addLayout(buttons);
    resize(760, 520);

    // Filled before the signals are connected, so choosing the initial entries triggers no load;
    // ShowSelfTranslate loads afterwards.
    FillLanguages();
    // Also fires with false when the edit option is chosen, because the two radio buttons share a
    // parent and are auto-exclusive.
    connect(rbCreateNewTranslation, &QRadioButton::toggled, this, [this](bool on) { ShowBasedOnControls(on); });
    connect(cbLanguageLocale, &QComboBox::currentIndexChanged, this, &TfmSelfTranslate::AutoLoad);
    connect(cbExistingLanguageLocale, &QComboBox::currentIndexChanged, this, &TfmSelfTranslate::AutoLoad);
    connect(btLoad, &QPushButton::clicked, this, &TfmSelfTranslate::Load);
    // Changes made by Load itself are filtered out by FLoading, so only user edits mark the table
    // dirty.
    connect(listTranslation, &QTableWidget::itemChanged, this, [this] {
        if (!FLoading)
            FDirty = true;
    });
    // The dialog closes as accepted only after a successful save.
    connect(btSave, &QPushButton::clicked, this, [this] {
        if (Save())
            accept();
    });
}

// The existing list offers only codes the translator has a file for, while the new list offers
// every code. Each list starts on a matching entry when there is one: the translator's current
// language and the system's language with its country. Otherwise no entry is selected.
void TfmSelfTranslate::FillLanguages() {
    const TLingvarTranslator& translator = Translator();
    // Every locale the system knows, without and with its country; one entry per caption.
    const auto fill = [](QComboBox* cb, auto wanted) {
        std::vector<std::pair<QString, QString>> entries;
        QSet<QString> captions;
        for (const QLocale& locale :
             QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
            // The C locale has no language of its own and is left out.
            if (locale.language() == QLocale::C)
                continue;
            for (const bool withCountry : {false, true}) {
                const TMyLocaleInfo info = TLingvarTranslator::GetMyLocaleInfo(locale, withCountry);
                // The first locale to produce a caption keeps it; later ones with the same caption
                // are dropped.
                if (!wanted(info.CountryLanguage) || captions.contains(info.Caption))
                    continue;
                captions.insert(info.Caption);
                entries.emplace_back(info.Caption, info.CountryLanguage);
            }
        }
        // Sorted by caption regardless of case, so the list order does not follow the system's
        // locale order.
        std::sort(entries.begin(), entries.end(),
                  [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
        for (const auto& [caption, code] : entries)
            cb->addItem(caption, code);
    };
    fill(cbExistingLanguageLocale, [&](const QString& code) { return translator.IsTranslationAvailable(code); });
    fill(cbLanguageLocale, [](const QString&) { return true; });
    cbExistingLanguageLocale->setCurrentIndex(cbExistingLanguageLocale->findData(translator.Language()));
    cbLanguageLocale->setCurrentIndex(
        cbLanguageLocale->findData(TLingvarTranslator::GetLanguageForLocale(QLocale::system(), true)));
}

QString TfmSelfTranslate::GetSelectedLanguage(const QComboBox* cb) {
    return cb->currentIndex() < 0 ? QString() : cb->currentData().toString();
}

QString TfmSelfTranslate::TargetLanguage() const {
    return GetSelectedLanguage(rbCreateNewTranslation->isChecked() ? cbLanguageLocale : cbExistingLanguageLocale);
}

// While an existing translation is being edited, the new-language list and the "Based on:" label
// are hidden, because the existing list then names both the target and the base.
void TfmSelfTranslate::ShowBasedOnControls(bool show) {
    laBasedOn->setVisible(show);
    cbLanguageLocale->setVisible(show);
    AutoLoad();
}

// Skips the reload once the user has edited the table, so switching language keeps their work; the
// Load button still reloads.
void TfmSelfTranslate::AutoLoad() {
    if (!FDirty)
        Load();
}

void TfmSelfTranslate::Load() {
    const TLingvarTranslator& translator = Translator();
    const QString base = GetSelectedLanguage(cbExistingLanguageLocale);
    // The base is always the existing-language list, even when that list also names the target.
    const QStringList baseLines = base.isEmpty() ? QStringList() : translator.GetLanguageFile(base);
    const QString target = TargetLanguage();
    QStringList lines = target.isEmpty() ? QStringList() : translator.GetLanguageFile(target);
    // A new language with no file yet starts as a copy of the base file.
    if (lines.isEmpty())
        lines = baseLines;
    // The base text of an entry: same section, same number.
    QHash<QString, QString> baseTexts;
    QString section;
    // Any line containing "[" counts as a section header. An entry that comes before any header is
    // keyed under an empty section.
    for (const QString& line : baseLines) {
        if (line.contains(u'['))
            section = line.trimmed();
        else if (!EntryName(line).isEmpty())
            baseTexts.insert(section + u'\n' + EntryName(line), EntryText(line));
    }
    // Keeps the cell changes made below from setting FDirty.
    FLoading = true;
    listTranslation->setRowCount(0);
    section.clear();
    for (const QString& line : lines) {
        const int row = listTranslation->rowCount();
        listTranslation->insertRow(row);
        auto* left = new QTableWidgetItem;
        auto* right = new QTableWidgetItem;
        left->setFlags(left->flags() & ~Qt::ItemIsEditable);
        // Section headers, blank lines and other lines without "=" are shown read-only and keep
        // the raw line in UserRole, so EditorLines writes them back unchanged.
        if (line.contains(u'[') || !line.contains(u'=')) {
            if (line.contains(u'['))
                section = line.trimmed();
            left->setText(line.trimmed());
            right->setFlags(right->flags() & ~Qt::ItemIsEditable);
            right->setData(Qt::UserRole, line);
        } else {
            const QString name = EntryName(line);
            // The left column shows the base text for the same section and name, or the entry's
            // own text when the base has none.
            left->setText(baseTexts.value(section + u'\n' + name, EntryText(line)));
            right->setText(EntryText(line));
            right->setData(Qt::UserRole, name);
            // UserRole + 1 marks the row as an entry; EditorLines rebuilds "name=text" only for
            // such rows.
            right->setData(Qt::UserRole + 1, true);
        }
        listTranslation->setItem(row, 0, left);
        listTranslation->setItem(row, 1, right);
    }
    FLoading = false;
}

// Walks the right column in table order. Square brackets in a text become round ones, because Load
// reads any line containing "[" as a section header.
QStringList TfmSelfTranslate::EditorLines() const {
    QStringList lines;
    for (int row = 0; row < listTranslation->rowCount(); ++row) {
        const QTableWidgetItem* item = listTranslation->item(row, 1);
        if (item->data(Qt::UserRole + 1).toBool())
            // A text is one line: a line break typed into it would end the entry.
            lines << item->data(Qt::UserRole).toString() + u'=' +
                         item->text().simplified().replace(u'[', u'(').replace(u']', u')');
        else
            lines << item->data(Qt::UserRole).toString();
    }
    return lines;
}

bool TfmSelfTranslate::Save() {
    const QStringList lines = EditorLines();
    // An empty table writes nothing and counts as not saved.
    if (lines.isEmpty())
        return false;
    const QString target = TargetLanguage();
    // The first attempt goes to the translator's file name for the target, inside its write
    // folder.
    QString fileName = Translator().GetFileName(target, Translator().GetPathToWrite());
    const TWindowTexts& tx = Texts();
    // Each failed open or commit shows the error and asks for another file name, and an empty name
    // goes straight to that prompt. QSaveFile replaces the file only on commit, so a failed
    // attempt leaves any existing file as it was. Cancelling the file dialog returns false.
    for (;;) {
        QSaveFile file(fileName);
        if (!fileName.isEmpty() && file.open(QIODevice::WriteOnly)) {
            // The lines are joined with "\n", closed with one more, and written as UTF-8.
            file.write((lines.join(u'\n') + u'\n').toUtf8());
            if (file.commit())
                break;
        }
        ExecMessageBox(this, tx[txSaveFailed], mb::OK | mb::ICONERROR);
        fileName = QFileDialog::getSaveFileName(this, tx[txSaveTitle], fileName, tx[txFilter]);
        if (fileName.isEmpty())
            return false;
    }
    // The upload is offered only once the file is on disk; its outcome does not change the true
    // that Save returns.
    if (ExecMessageBox(this, tx[txSendQuestion], mb::YESNO | mb::ICONQUESTION) == idbutton::YES)
        SendLanguageFile(this, target, fileName, AppName, AppVer, UrlHome);
    return true;
}

// The editor loads before the language choice is set. If aLanguage equals the system language with
// its country, the edit option is checked; through the toggled signal this hides the new-language
// list and reloads.
QString TfmSelfTranslate::ShowSelfTranslate(QWidget* parent, const QString& aLanguage, const QString& AppInternalName,
                                            const QString& AppVersion, const QString& aUrlHome) {
    TfmSelfTranslate dlg(parent);
    dlg.Load();
    // A trailing "/" is added when missing, so SendLanguageFile can append the script path
    // directly.
    dlg.UrlHome = aUrlHome.endsWith(u'/') ? aUrlHome : aUrlHome + u'/';
    dlg.AppName = AppInternalName;
    dlg.AppVer = AppVersion;
    if (aLanguage == TLingvarTranslator::GetLanguageForLocale(QLocale::system(), true))
        dlg.rbEditExistingTranslation->setChecked(true);
    // Cancelling returns aLanguage unchanged.
    return dlg.exec() == QDialog::Accepted ? dlg.TargetLanguage() : aLanguage;
}

bool TfmSelfTranslate::SendLanguageFile(QWidget* parent, const QString& aLanguage, const QString& aFileName,
                                        const QString& AppInternalName, const QString& AppVersion,
                                        const QString& aUrlHome) {
    const TWindowTexts& tx = Texts();
    QFile file(aFileName);
    QNetworkAccessManager manager;
    // A stalled upload ends with the failure message instead of keeping the editor waiting.
    manager.setTransferTimeout(30000);
    QNetworkReply* reply = nullptr;
    // When the file cannot be opened nothing is sent, and the failure message follows.
    if (file.open(QIODevice::ReadOnly)) {
        // A multipart form with three text fields and the file. It is parented to the reply below,
        // so it is freed together with the reply.
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const auto field = [form](const QString& name, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value);
            form->append(part);
        };
        field(QStringLiteral("type"), AppInternalName.toUtf8());
        field(QStringLiteral("version"), AppVersion.toUtf8());
        field(QStringLiteral("language"), aLanguage.toUtf8());
        QHttpPart filePart;
        // The content type comes from QMimeDatabase for the file; the disposition carries the
        // file's name without its folder.
        filePart.setHeader(QNetworkRequest::ContentTypeHeader, QMimeDatabase().mimeTypeForFile(aFileName).name());
        filePart.setHeader(
            QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(QFileInfo(aFileName).fileName()));
        filePart.setBody(file.readAll());
        form->append(filePart);
        reply = manager.post(QNetworkRequest(QUrl(aUrlHome + QStringLiteral("lib/translate.php"))), form);
        form->setParent(reply);
        // The local event loop makes the call synchronous: it returns only when the reply
        // finishes, whether by success, by error or by the timeout.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // On success the server's whole response body is shown as text.
    if (reply && reply->error() == QNetworkReply::NoError) {
        ExecMessageBox(parent, tx[txReceived] + u'\n' + QString::fromUtf8(reply->readAll()),
                       mb::OK | mb::ICONINFORMATION);
        reply->deleteLater();
        return true;
    }
    if (reply)
        reply->deleteLater();
    // The "%s" in the failure text is replaced with kSupportAddress; a translated text without
    // "%s" is shown as it is.
    ExecMessageBox(parent, QString(tx[txSendFailed]).replace(QStringLiteral("%s"), kSupportAddress),
                   mb::OK | mb::ICONINFORMATION);
    return false;
}

TTextSection& SelfTranslateTextSection() {
    // Built from the same Texts() table under the section name that the constructor passes to
    // TranslateWindow.
    static TTextSection section = MakeTextSection(QStringLiteral("TfmSelfTranslate"), Texts(), 32000);
    return section;
}
