#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The translation editor: every entry of a language text in two columns, the text of a base language
// on the left and the editable translation on the right. Saves the result as "<code>.lng" in the
// translator's first folder (the user's data folder) and returns that code, so that the main window
// can switch to it at once.
class TfmSelfTranslate : public QDialog {
    Q_OBJECT
public:
    explicit TfmSelfTranslate(QWidget* parent = nullptr);

    // Runs the editor; the target language code after a successful save, else aLanguage.
    static QString ShowSelfTranslate(QWidget* parent, const QString& aLanguage, const QString& AppInternalName,
                                     const QString& AppVersion, const QString& aUrlHome);
    // Uploads a language file to aUrlHome + "lib/translate.php"; shows the answer or the failure.
    static bool SendLanguageFile(QWidget* parent, const QString& aLanguage, const QString& aFileName,
                                 const QString& AppInternalName, const QString& AppVersion, const QString& aUrlHome);

    // The code of the selected entry of a drop-down, empty when none is selected.
    static QString GetSelectedLanguage(const QComboBox* cb);
    // The language being written: the new one, or the existing one being edited.
    QString TargetLanguage() const;
    void ShowBasedOnControls(bool show);
    // Fills the editor from the target's text (else the base's) beside the base's texts.
    void Load();
    // Writes the editor's lines; true when saved (asking for another place when the folder fails).
    bool Save();
    // The editor's lines as a language file.
    QStringList EditorLines() const;

    QRadioButton* rbCreateNewTranslation = nullptr;
    QRadioButton* rbEditExistingTranslation = nullptr;
    QComboBox* cbLanguageLocale = nullptr;
    QLabel* laBasedOn = nullptr;
    QComboBox* cbExistingLanguageLocale = nullptr;
    QPushButton* btLoad = nullptr;
    QTableWidget* listTranslation = nullptr;
    QPushButton* btSave = nullptr;

private:
    void FillLanguages();
    void AutoLoad();

    bool FDirty = false;
    bool FLoading = false;
    QString UrlHome, AppName, AppVer;
};
