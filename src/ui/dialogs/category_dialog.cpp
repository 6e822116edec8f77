/*
 * Provides the category editor: a type radio pair, a name, an editable group combo and a
 * background colour. The colour is chosen from a 27-swatch grid (TColorSwatchGrid) or from a
 * colour dialog opened by clicking the sample (TColorSample). The checkbox ckColor is ticked when
 * the category has a background colour; when it is unticked, the fill is clWindow. GetCategory
 * seeds the dialog from a TCategory, runs it and copies the fields back on Save or "Save & Add
 * more". AddCategories repeats this, adding each category through the data module, until the user
 * stops choosing "Save & Add more".
 */
#include "ui/dialogs/category_dialog.h"
#include "ui/text_sections.h"
#include "ui/window_translation.h"

#include "app/user_prompt.h"
#include "domain/data_module.h"
#include "store/database.h"
#include "ui/command_runner.h"
#include "ui/widgets/color_convert.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The dialog's texts (language keys in the comments), in one place for the translator.
struct CategoryTexts {
    // type carries no key comment here; CategoryTextSection binds it to 15016.
    QString caption = QStringLiteral("Category");                             // 15001
    QString name = QStringLiteral("&Name:");                                  // 15002
    QString color = QStringLiteral("&Color:");                                // 15003
    QString sampleHint = QStringLiteral("Click here to select custom color"); // 15004
    QString group = QStringLiteral("&Group:");                                // 15005
    QString save = QStringLiteral("Save");                                    // 15006
    QString close = QStringLiteral("Close");                                  // 15007
    QString expense = QStringLiteral("&Expense");                             // 15008
    QString income = QStringLiteral("&Income");                               // 15009
    QString saveAndAddMore = QStringLiteral("Save && Add more");              // 15010
    QString typeNewGroup = QStringLiteral("Just type new group name");        // 15011
    QString nameEmpty = QStringLiteral("Category name should not be empty."); // 15012
    QString nameExists = QStringLiteral("Category \"%1\" already exists.");   // 15013
    QString addCaption = QStringLiteral("Add a new category");                // 15014
    QString editCaption = QStringLiteral("Edit category");                    // 15015
    QString type = QStringLiteral("Type:");
};
// One instance for the program, shared by the widgets and CategoryTextSection.
CategoryTexts& Texts() {
    static CategoryTexts texts;
    return texts;
}

// Strips only trailing whitespace, so "  Food  " becomes "  Food". An all-space string becomes
// empty.
QString TrimRight(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// Maximum length for both the category name and the group name.
constexpr int kMaxNameLength = 31;

} // namespace

// ---- TColorSample -----------------------------------------------------------------------------

TColorSample::TColorSample(QWidget* parent) : QWidget(parent) {
    // Takes no keyboard focus, so Tab skips it; it reacts to mouse clicks.
    setObjectName(QStringLiteral("shColor"));
    setToolTip(Texts().sampleHint);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setMinimumSize(40, 40);
}

// Each setter stores the colour and schedules a repaint.
void TColorSample::SetFill(TColor c) {
    FFill = c;
    update();
}

void TColorSample::SetOutline(TColor c) {
    FOutline = c;
    update();
}

// Inset by half the pen width plus 0.5 so the outline stays inside the widget: 1.0 px for the
// normal pen, 1.5 px while hovered.
void TColorSample::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setBrush(colorconv::ToQColor(FFill));
    p.setPen(QPen(colorconv::ToQColor(FOutline), FPenWidth));
    const qreal inset = FPenWidth / 2.0 + 0.5;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 6, 6);
}

// Hovering thickens the outline to 2 px; leaving restores 1 px.
void TColorSample::enterEvent(QEnterEvent*) {
    FPenWidth = 2;
    update();
}

void TColorSample::leaveEvent(QEvent*) {
    FPenWidth = 1;
    update();
}

// Counts as a click only if the button is released over the sample, so dragging off it cancels.
void TColorSample::mouseReleaseEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint()) && onClick)
        onClick();
}

// Space and Return act like a click; other keys go to QWidget.
void TColorSample::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && onClick) {
        onClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- TColorSwatchGrid -------------------------------------------------------------------------

TColorSwatchGrid::TColorSwatchGrid(QWidget* parent) : QWidget(parent) {
    // Takes focus so the arrow keys can move around the grid.
    setObjectName(QStringLiteral("ColorGroup"));
    setFocusPolicy(Qt::StrongFocus);
    // Blue outermost, red innermost: the pale colours in the order users have always seen them.
    const int levels[] = {153, 204, 255};
    // 3 × 3 × 3 = 27 colours. Red varies fastest, so index = r + 3·g + 9·b over the level
    // positions. Index 0 is built from 153,153,153 and index 26 from 255,255,255.
    for (int b : levels) {
        for (int g : levels) {
            for (int r : levels)
                FColors << colorconv::SwatchColor(r, g, b);
        }
    }
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // The grid never resizes; its size comes from sizeHint.
    setFixedSize(sizeHint());
}

QSize TColorSwatchGrid::sizeHint() const {
    // Rows are rounded up, so a partly filled last row still gets space.
    const int rows = (Count() + kColumns - 1) / kColumns;
    // Each swatch is kSide pixels plus a 2 px gap, with 2 extra pixels at the far edge.
    return QSize(kColumns * (kSide + 2) + 2, rows * (kSide + 2) + 2);
}

QRect TColorSwatchGrid::SwatchRect(int i) const {
    const int col = i % kColumns;
    const int row = i / kColumns;
    // The first swatch starts 2 px in from the top-left corner.
    return QRect(2 + col * (kSide + 2), 2 + row * (kSide + 2), kSide, kSide);
}

void TColorSwatchGrid::SetMarked(int i) {
    // An index outside the grid clears the mark (-1). A valid index also moves the keyboard focus
    // to that swatch.
    FMarked = (i >= 0 && i < Count()) ? i : -1;
    if (FMarked >= 0)
        FFocusIndex = FMarked;
    update();
}

// Out-of-range indexes are ignored. Otherwise the swatch is marked first, then the owner is told
// through onChoose.
void TColorSwatchGrid::Choose(int i) {
    if (i < 0 || i >= Count())
        return;
    SetMarked(i);
    if (onChoose)
        onChoose(i);
}

// Draws each swatch with a frame, then a 2 px outline around the marked swatch, then a dotted
// focus frame when the grid has focus.
void TColorSwatchGrid::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor frame = palette().color(QPalette::Dark);
    for (int i = 0; i < Count(); ++i) {
        const QRect r = SwatchRect(i);
        p.fillRect(r, colorconv::ToQColor(FColors.at(i)));
        p.setPen(frame);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (FMarked >= 0) {
        p.setPen(QPen(palette().color(QPalette::Text), 2));
        p.drawRect(SwatchRect(FMarked).adjusted(-1, -1, 0, 0));
    }
    if (hasFocus()) {
        QPen pen(palette().color(QPalette::Highlight), 1, Qt::DotLine);
        p.setPen(pen);
        p.drawRect(SwatchRect(FFocusIndex).adjusted(-2, -2, 1, 1));
    }
}

// Each hit area is 1 px larger on every side, so a click in the 2 px gap goes to a neighbouring
// swatch; the first match wins.
void TColorSwatchGrid::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < Count(); ++i) {
        if (SwatchRect(i).adjusted(-1, -1, 1, 1).contains(event->position().toPoint())) {
            FFocusIndex = i;
            Choose(i);
            return;
        }
    }
}

// The arrow keys only move the focus frame; Space chooses the focused swatch. Because Left and
// Right step through the flat index, Left from a row's first swatch lands on the previous row's
// last one.
void TColorSwatchGrid::keyPressEvent(QKeyEvent* event) {
    int next = FFocusIndex;
    switch (event->key()) {
    case Qt::Key_Left:
        next = FFocusIndex - 1;
        break;
    case Qt::Key_Right:
        next = FFocusIndex + 1;
        break;
    case Qt::Key_Up:
        next = FFocusIndex - kColumns;
        break;
    case Qt::Key_Down:
        next = FFocusIndex + kColumns;
        break;
    case Qt::Key_Space:
        Choose(FFocusIndex);
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    // Moves that would leave the grid are ignored.
    if (next >= 0 && next < Count()) {
        FFocusIndex = next;
        update();
    }
}

// ---- TfmCategory ------------------------------------------------------------------------------

TfmCategory::TfmCategory(QWidget* parent) : QDialog(parent) {
    // Registered first: later changes of language reach the widgets built below.
    TranslateWindow(*this, QStringLiteral("TfmCategory"), {&CategoryTextSection()});
    const CategoryTexts& t = Texts();
    setObjectName(QStringLiteral("TfmCategory"));
    setWindowTitle(t.caption);

    // The group makes the two radio buttons exclusive; Expense is preselected.
    rbOutFlow = new QRadioButton(t.expense, this);
    rbOutFlow->setObjectName(QStringLiteral("rbOutFlow"));
    rbInFlow = new QRadioButton(t.income, this);
    rbInFlow->setObjectName(QStringLiteral("rbInFlow"));
    auto* types = new QButtonGroup(this);
    types->addButton(rbOutFlow, 1);
    types->addButton(rbInFlow, 2);
    rbOutFlow->setChecked(true);

    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(kMaxNameLength);

    // Editable, with NoInsert, so a typed new group name is read from currentText without being
    // added to the list.
    edGroupName = new QComboBox(this);
    edGroupName->setObjectName(QStringLiteral("edGroupName"));
    edGroupName->setEditable(true);
    edGroupName->setInsertPolicy(QComboBox::NoInsert);
    edGroupName->lineEdit()->setMaxLength(kMaxNameLength);
    edGroupName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Typing shows the matching groups; choosing one closes the list.
    edGroupName->completer()->setCompletionMode(QCompleter::PopupCompletion);
    edGroupName->completer()->setCaseSensitivity(Qt::CaseInsensitive);

    // The checkbox has no text; the "Color" label is its buddy.
    ckColor = new QCheckBox(this);
    ckColor->setObjectName(QStringLiteral("ckColor"));
    shColor = new TColorSample(this);
    ColorGroup = new TColorSwatchGrid(this);

    btOk = new QPushButton(t.save, this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(t.close, this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    btSaveAndAddAnother = new QPushButton(t.saveAndAddMore, this);
    btSaveAndAddAnother->setObjectName(QStringLiteral("btSaveAndAddAnother"));

    // Layout.
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(rbOutFlow);
    typeRow->addWidget(rbInFlow);
    typeRow->addStretch(1);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(ckColor, 0, Qt::AlignVCenter);
    colorRow->addWidget(shColor, 0, Qt::AlignVCenter);
    colorRow->addSpacing(6);
    colorRow->addWidget(ColorGroup, 0, Qt::AlignVCenter);
    colorRow->addStretch(1);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    form->addRow(t.type, typeRow);
    auto* laName = new QLabel(t.name, this);
    laName->setBuddy(edName);
    form->addRow(laName, edName);
    auto* laGroup = new QLabel(t.group, this);
    laGroup->setBuddy(edGroupName);
    form->addRow(laGroup, edGroupName);
    auto* laColor = new QLabel(t.color, this);
    laColor->setBuddy(ckColor);
    form->addRow(laColor, colorRow);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btSaveAndAddAnother);
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);

    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addSpacing(8);
    main->addLayout(buttons);
    main->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
    // Sets the minimum width of the name field.
    edName->setMinimumWidth(240);

    setTabOrder(rbOutFlow, rbInFlow);
    setTabOrder(rbInFlow, edName);
    setTabOrder(edName, edGroupName);
    setTabOrder(edGroupName, ckColor);
    setTabOrder(ckColor, ColorGroup);
    setTabOrder(ColorGroup, btOk);
    setTabOrder(btOk, btCancel);
    setTabOrder(btCancel, btSaveAndAddAnother);

    // Tag 0 means Save, tag 1 means Save & Add more.
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(0); });
    connect(btSaveAndAddAnother, &QPushButton::clicked, this, [this] { btOkClick(1); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only the user's clicks: ticking the box from code must not replace a custom colour.
    connect(ckColor, &QCheckBox::clicked, this, [this] { ckColorClick(); });
    // The grid and the sample report through plain callbacks rather than signals.
    ColorGroup->onChoose = [this](int i) { ColorGroupChoose(i); };
    shColor->onClick = [this] { shColorClick(); };
}

// Checks the name and closes the dialog with the matching result.
void TfmCategory::btOkClick(int tag) {
    const CategoryTexts& t = Texts();
    const QString name = TrimRight(edName->text());
    if (name.isEmpty()) {
        ShowMessageBox(t.nameEmpty, mb::OK, windowTitle());
        edName->setFocus();
        return;
    }
    // An unchanged name skips the duplicate check, so editing a category does not clash with
    // itself. Any other name is compared case-insensitively against every listed category.
    if (name != existingName) {
        for (const TCategoryRef& c : Categories) {
            if (c && c->Name.compare(name, Qt::CaseInsensitive) == 0) {
                ShowMessageBox(t.nameExists.arg(name), mb::OK, windowTitle());
                edName->setFocus();
                return;
            }
        }
    }
    // The trimmed name is kept for GetCategory. The result code passed to done() is what exec
    // returns.
    cName = name;
    done(tag == 1 ? mrSaveAndAddMore : mrSave);
}

// Choosing a swatch fills the sample and ticks the checkbox.
void TfmCategory::ColorGroupChoose(int index) {
    shColor->SetFill(ColorGroup->ColorAt(index));
    ckColor->setChecked(true);
}

// Ticking with no marked swatch picks the last one; ticking with a mark restores its colour.
// Unticking sets the fill to clWindow, meaning no background.
void TfmCategory::ckColorClick() {
    if (ckColor->isChecked()) {
        if (ColorGroup->Marked() < 0)
            ColorGroup->Choose(ColorGroup->Count() - 1);
        else
            shColor->SetFill(ColorGroup->ColorAt(ColorGroup->Marked()));
    } else {
        shColor->SetFill(clWindow);
    }
}

// When the box is unticked, the last swatch is chosen first, which also ticks the box. Cancelling
// the colour dialog keeps that swatch.
void TfmCategory::shColorClick() {
    if (!ckColor->isChecked())
        ColorGroup->Choose(ColorGroup->Count() - 1);
    QColorDialog picker(colorconv::ToQColor(shColor->Fill()), this);
    picker.setObjectName(QStringLiteral("ColorDialog"));
    if (picker.exec() == QDialog::Accepted && picker.selectedColor().isValid()) {
        shColor->SetFill(colorconv::FromQColor(picker.selectedColor()));
        ckColor->setChecked(true);
    }
}

// Collects distinct background colours other than clWindow, in list order, and stops at
// QColorDialog::customCount() or 16, whichever comes first.
void TfmCategory::FillCustomColors(const TCategoryList& list) {
    // The colours already in use are offered first among the picker's custom colours.
    QList<TColor> seen;
    for (const TCategoryRef& c : list) {
        if (!c || c->BackColor == clWindow || seen.contains(c->BackColor))
            continue;
        seen << c->BackColor;
        if (seen.size() == QColorDialog::customCount() || seen.size() == 16)
            break;
    }
    // Only slots 0 to n−1 are overwritten; later custom colours stay as they were.
    for (int i = 0; i < seen.size(); ++i)
        QColorDialog::setCustomColor(i, colorconv::ToQColor(seen.at(i)));
}

// Returns mrSave, mrSaveAndAddMore or mrClose. T is written only for the first two.
int TfmCategory::GetCategory(TCategory& T, const TCategoryList& ExistingList, const QStringList& Groups, bool isNew,
                             QWidget* parent) {
    const CategoryTexts& t = Texts();
    auto dlg = std::make_unique<TfmCategory>(parent);
    dlg->setWindowTitle(isNew ? t.addCaption : t.editCaption);
    dlg->btSaveAndAddAnother->setVisible(isNew);
    if (T.CategoryType == ctIncomeCategory)
        dlg->rbInFlow->setChecked(true);
    else
        dlg->rbOutFlow->setChecked(true);
    // Kept trimmed so that it compares equal to the trimmed name btOkClick produces.
    dlg->existingName = TrimRight(T.Name);
    dlg->Categories = ExistingList;
    dlg->FillCustomColors(ExistingList);

    dlg->edName->setText(T.Name);
    // With no groups, the list shows one hint line instead.
    if (Groups.isEmpty())
        dlg->edGroupName->addItem(t.typeNewGroup);
    else
        dlg->edGroupName->addItems(Groups);
    // No item is preselected; the edit text shows T's group as is.
    dlg->edGroupName->setCurrentIndex(-1);
    dlg->edGroupName->setEditText(T.GroupName);

    // The box starts ticked exactly when T has a background colour.
    dlg->ckColor->setChecked(T.BackColor != clWindow);
    dlg->shColor->SetFill(T.BackColor);
    dlg->shColor->SetOutline(T.Color);
    // If IndexOf gives an index outside the grid, no swatch is marked.
    dlg->ColorGroup->SetMarked(dlg->ColorGroup->IndexOf(T.BackColor));
    dlg->edName->setFocus();

    const int result = dlg->exec();
    // Close or Escape leaves T unchanged.
    if (result != mrSave && result != mrSaveAndAddMore)
        return mrClose;
    T.Name = dlg->cName;
    // The group is trimmed on both sides; the name only on the right.
    T.GroupName = dlg->edGroupName->currentText().trimmed();
    T.CategoryType = dlg->rbInFlow->isChecked() ? ctIncomeCategory : ctExpenseCategory;
    // The fill is clWindow whenever the box was unticked.
    T.BackColor = dlg->shColor->Fill();
    T.Color = dlg->shColor->Outline();
    return result;
}

// Returns -1 for a type of 0 or less, or when the data module has no connection.
int TfmCategory::AddCategories(Tdm& dm, int aType, QWidget* parent) {
    if (aType <= 0 || !dm.CheckConnection())
        return -1;
    // Holds the key of the last category added, or -1 if none was added.
    int key = -1;
    for (;;) {
        // A fresh category each round, so "Save & Add more" starts blank with the type given by
        // aType.
        TCategory T;
        T.Color = clWindowText;
        T.BackColor = clWindow;
        T.CategoryType = aType;
        // The categories and groups are fetched again on each round.
        const int result = GetCategory(T, dm.Categories(), dm.CategoryGroups(), true, parent);
        if (result != mrSave && result != mrSaveAndAddMore)
            break;
        // Runs inside the caller's dialog, whose event loop must not see the store's errors: one that
        // refuses the category is shown once and keeps what was added before.
        if (!ui::RunCommand(dm.Host(), [&] { key = dm.AddCategory(T, true); }))
            break;
        // Plain Save ends the loop after one add.
        if (result != mrSaveAndAddMore)
            break;
    }
    return key;
}

TTextSection& CategoryTextSection() {
    // Runs once, binding each text field to its language key under the window name that the
    // constructor registers.
    static TTextSection section = [] {
        TTextSection section(QStringLiteral("TfmCategory"));
        CategoryTexts& t = Texts();
        section.Bind(15001, t.caption);
        section.Bind(15002, t.name);
        section.Bind(15003, t.color);
        section.Bind(15004, t.sampleHint);
        section.Bind(15005, t.group);
        section.Bind(15006, t.save);
        section.Bind(15007, t.close);
        section.Bind(15008, t.expense);
        section.Bind(15009, t.income);
        section.Bind(15010, t.saveAndAddMore);
        section.Bind(15011, t.typeNewGroup);
        section.Bind(15012, t.nameEmpty);
        section.Bind(15013, t.nameExists);
        section.Bind(15014, t.addCaption);
        section.Bind(15015, t.editCaption);
        section.Bind(15016, t.type);
        return section;
    }();
    return section;
}
