#pragma once

#include "domain/business_model.h"
#include "domain/category_ref.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Tdm;

// The colour sample beside the colour box: a rounded rectangle in the chosen background (fill) and
// text (outline) colours. Its outline thickens while the pointer is over it; a click asks for a
// custom colour.
class TColorSample : public QWidget {
public:
    explicit TColorSample(QWidget* parent = nullptr);
    TColor Fill() const { return FFill; }
    TColor Outline() const { return FOutline; }
    void SetFill(TColor c);
    void SetOutline(TColor c);
    int PenWidth() const { return FPenWidth; }
    std::function<void()> onClick;

    QSize sizeHint() const override { return QSize(40, 40); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TColor FFill = clWindow;
    TColor FOutline = clWindowText;
    int FPenWidth = 1;
};

// The grid of 27 pale swatches (9 columns); one may be marked. Arrow keys move the mark, and a
// click or Space chooses.
class TColorSwatchGrid : public QWidget {
public:
    static constexpr int kColumns = 9;
    static constexpr int kSide = 14;

    explicit TColorSwatchGrid(QWidget* parent = nullptr);

    int Count() const { return static_cast<int>(FColors.size()); }
    TColor ColorAt(int i) const { return FColors.at(i); }
    int IndexOf(TColor c) const { return FColors.indexOf(c); }
    QRect SwatchRect(int i) const;
    int Marked() const { return FMarked; }
    // Marks a swatch without choosing it (-1 marks none).
    void SetMarked(int i);
    // Marks a swatch and reports it as chosen.
    void Choose(int i);
    std::function<void(int)> onChoose;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QList<TColor> FColors;
    int FMarked = -1;
    int FFocusIndex = 0;
};

// Adds or edits one category: name, expense or income, group and background colour.
class TfmCategory : public QDialog {
    Q_OBJECT
public:
    // Dialog results: saved with "Save", saved with "Save && Add more", closed.
    static constexpr int mrSave = 1;
    static constexpr int mrSaveAndAddMore = 6;
    static constexpr int mrClose = 2;

    // Shows the dialog for T; for 1 and 6, T has been refilled (name, group, type, background).
    // ExistingList: every category, for the duplicate-name test and the picker's custom colours.
    static int GetCategory(TCategory& T, const TCategoryList& ExistingList, const QStringList& Groups, bool isNew,
                           QWidget* parent = nullptr);

    // The main window's add-category command: the dialog for a new category of aType, stored through
    // the data module and repeated while the user chooses "Save && Add more". Returns the key of the
    // last category stored, -1 when none (also for aType <= 0 or without an open budget file).
    static int AddCategories(Tdm& dm, int aType, QWidget* parent = nullptr);

    explicit TfmCategory(QWidget* parent = nullptr);

    // Controls, by their design names (tests drive them).
    QRadioButton* rbOutFlow;
    QRadioButton* rbInFlow;
    QLineEdit* edName;
    QComboBox* edGroupName;
    QCheckBox* ckColor;
    TColorSample* shColor;
    TColorSwatchGrid* ColorGroup;
    QPushButton* btOk;
    QPushButton* btCancel;
    QPushButton* btSaveAndAddAnother;

private:
    void btOkClick(int tag);
    void ckColorClick();
    void ColorGroupChoose(int index);
    void shColorClick();
    void FillCustomColors(const TCategoryList& list);

    TCategoryList Categories;
    QString existingName;
    QString cName;
};
