#pragma once

#include "store/backup_files.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// The backup settings: the folder that receives the copies, the suffix of their names and how
// many older copies are kept.
class TfmBackupSetup : public QDialog {
public:
    // Shows Settings; when the user saves, Settings gets the fields (location and suffix as typed).
    static bool GetSettings(store::TBackupSettings& Settings, QWidget* parent = nullptr);

    explicit TfmBackupSetup(QWidget* parent = nullptr);

private:
    void btBrowseClick();

    QLineEdit* edLocation;
    QToolButton* btBrowse;
    QLineEdit* edSuffix;
    QSpinBox* edHistories;
    QPushButton* btSave;
    QPushButton* btCancel;
};
