#pragma once

#include <QDialog>

class QLabel;
class QTabWidget;
class TWebLink;

// The about box (fmAbout): the "Info" page with the icon, the product name, the version and the
// product site, and the "Thanks" page naming the makers of the pictures.
class TfmAbout : public QDialog {
    Q_OBJECT
public:
    // siteAddress: the product web site, without a trailing slash.
    TfmAbout(const QString& siteAddress, QWidget* parent = nullptr);

    // Shows the box modally over parent and frees it again.
    static void ShowForm(QWidget* parent, const QString& siteAddress);

    QTabWidget* pcAbout = nullptr;
    QLabel* laProduct = nullptr;
    QLabel* laVersion = nullptr;
    TWebLink* laProductLink = nullptr;
    TWebLink* laIconMaker = nullptr;
    TWebLink* laToolbarIconMaker = nullptr;
};
