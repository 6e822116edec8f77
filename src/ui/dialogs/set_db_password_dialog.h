#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for a new password of the open budget file, twice; an empty one removes the password.
class TfmSetDBPassword : public QDialog {
public:
    // True when the user confirmed two equal texts; password is then the first text (may be empty).
    static bool GetPassword(QString& password, QWidget* parent = nullptr);

    explicit TfmSetDBPassword(QWidget* parent = nullptr);

private:
    void btSetClick();

    QLineEdit* edPassword;
    QLineEdit* edConfirm;
    QPushButton* btSet;
    QPushButton* btCancel;
};
