#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the password of a protected budget file.
class TfmDBPassword : public QDialog {
public:
    // True when the user confirmed; password is then the text exactly as typed (blanks kept).
    static bool GetPassword(QString& password, QWidget* parent = nullptr);

    explicit TfmDBPassword(QWidget* parent = nullptr);

private:
    QLineEdit* edPassword;
    QPushButton* btOk;
    QPushButton* btCancel;
};
