/*
 * Implements the money amount field and its drop-down calculator. TCalculatorEngine keeps the
 * pocket-calculator state (accumulator, shown result, typed entry, pending operator, error flags)
 * and turns one key at a time into that state. TCalculatorPopup only forwards clicked pad buttons
 * and typed keys to the engine and refreshes its two labels after each one. TAmountEdit reads its
 * text through ReadAmount, rounds to cents with Normalize and writes back through FormatValue.
 * Typing an operator or pressing F4 opens a popup seeded with the field's value, whose accepted
 * signal writes the result back.
 */
#include "ui/widgets/amount_edit.h"
#include "ui/text_sections.h"

#include "app/utilities.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include <cmath>

namespace {

// Texts of the calculator, kept together for the translator.
struct CalculatorTexts {
    QString clear = QStringLiteral("C");
    QString backspace = QStringLiteral("\u2190");
    QString sign = QStringLiteral("\u00B1");
    QString ok = QStringLiteral("OK");
    QString error = QStringLiteral("Error");
    QString outOfRange = QStringLiteral("Out of range");
    QString buttonHint = QStringLiteral("Calculator (+ - * / =)");
};
// A function-local static, so every caller and the translation binding in CalculatorTextSection
// share the one set of strings.
CalculatorTexts& Texts() {
    static CalculatorTexts texts;
    return texts;
}

QString FormatNumber(double v) {
    // Up to 15 significant digits without exponent noise; the decimal mark of the user's locale.
    QString s = QString::number(v, 'f', 10);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative value such as -0.00000000001 formats as "-0.0000000000" and chops down to
    // "-0", which is shown as "0".
    if (s == QStringLiteral("-0"))
        s = QStringLiteral("0");
    // Only the point is swapped for the locale's mark, so the digits stay 0-9; German gives "2,5".
    return s.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

QIcon CalculatorIcon() {
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    p.setPen(ink);
    p.drawRoundedRect(QRectF(2.5, 0.5, 11, 15), 1.5, 1.5);
    p.fillRect(QRectF(4, 2, 8, 3), ink);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            p.fillRect(QRectF(4 + col * 3, 7 + row * 3, 2, 2), ink);
    }
    p.end();
    return QIcon(pix);
}

} // namespace

// ---- TCalculatorEngine ------------------------------------------------------------------------

void TCalculatorEngine::SetValue(double value) {
    // Clears the pending operator and both error flags, so this is also the 'C' key's full reset.
    FAccumulator = 0;
    FDisplay = value;
    FEntry.clear();
    FPending = QChar();
    FNewEntry = true;
    FError = false;
    FOutOfRange = false;
}

double TCalculatorEngine::Value() const {
    // A lone "-" entry holds no number yet, so the last result is used instead.
    if (!FEntry.isEmpty() && FEntry != QStringLiteral("-"))
        return FEntry.toDouble();
    return FDisplay;
}

void TCalculatorEngine::ApplyPending() {
    const double operand = Value();
    // With no operator waiting, the operand simply becomes the accumulator; this is how the first
    // number of a chain is taken.
    if (FPending.isNull())
        FAccumulator = operand;
    else
        Apply(operand);
    FPending = QChar();
    // A result no amount field can hold is an error, not a number to go on with.
    if (!FError && !money::InRange(FAccumulator)) {
        FError = true;
        FOutOfRange = true;
        FAccumulator = 0;
    }
}

void TCalculatorEngine::Apply(double operand) {
    switch (FPending.unicode()) {
    case '+':
        FAccumulator += operand;
        break;
    case '-':
        FAccumulator -= operand;
        break;
    case '*':
        FAccumulator *= operand;
        break;
    case '/':
        // Division by zero sets the error and zeroes the accumulator; FOutOfRange stays false, so
        // DisplayText shows the plain error text.
        if (operand == 0) {
            FError = true;
            FAccumulator = 0;
        } else {
            FAccumulator /= operand;
        }
        break;
    default:
        break;
    }
}

void TCalculatorEngine::Evaluate() {
    if (FError)
        return;
    ApplyPending();
    FDisplay = FAccumulator;
    FEntry.clear();
    FNewEntry = true;
}

bool TCalculatorEngine::Key(QChar key) {
    const ushort k = key.unicode();
    // While in error only 'C' changes anything; the other calculator keys are still reported as
    // handled, so the popup swallows them instead of passing them on.
    if (FError && k != 'C')
        return k == '=' || (k >= '0' && k <= '9') || k == '+' || k == '-' || k == '*' || k == '/';
    if (k >= '0' && k <= '9') {
        if (FNewEntry) {
            FEntry.clear();
            FNewEntry = false;
        }
        // Drops a lone leading zero, so typing 0 then 7 gives "7", not "07".
        if (FEntry == QStringLiteral("0"))
            FEntry.clear();
        // As many digits as the amount field can take.
        if (FEntry.size() < 15)
            FEntry += key;
        return true;
    }
    // Point, comma and the locale's own mark are all taken; the entry always stores '.', which
    // DisplayText converts back.
    if (key == QLatin1Char('.') || key == QLatin1Char(',') || key == QLocale().decimalPoint().at(0)) {
        if (FNewEntry) {
            FEntry.clear();
            FNewEntry = false;
        }
        if (!FEntry.contains(QLatin1Char('.')))
            FEntry += FEntry.isEmpty() ? QStringLiteral("0.") : QStringLiteral(".");
        return true;
    }
    switch (k) {
    case '+':
    case '-':
    case '*':
    case '/':
        // Two operators in a row: the later one replaces the earlier.
        if (!(FNewEntry && !FPending.isNull())) {
            ApplyPending();
            FDisplay = FAccumulator;
            FEntry.clear();
        }
        FPending = key;
        FNewEntry = true;
        return true;
    case '=':
        Evaluate();
        return true;
    case 'C':
        SetValue(0);
        return true;
    case '\b':
        // Backspace only edits a number being typed, not a shown result; removing the last digit,
        // or leaving only "-", shows "0".
        if (!FNewEntry && !FEntry.isEmpty()) {
            FEntry.chop(1);
            if (FEntry.isEmpty() || FEntry == QStringLiteral("-"))
                FEntry = QStringLiteral("0");
        }
        return true;
    case '~':
        // While typing, the sign toggles on the entry text. On a shown result the result itself is
        // negated, and the accumulator follows only when no operator waits, so the next operator
        // starts from the negated value.
        if (!FNewEntry && !FEntry.isEmpty()) {
            FEntry = FEntry.startsWith(QLatin1Char('-')) ? FEntry.mid(1) : QStringLiteral("-") + FEntry;
        } else {
            FDisplay = -FDisplay;
            if (FPending.isNull())
                FAccumulator = FDisplay;
        }
        return true;
    default:
        return false;
    }
}

QString TCalculatorEngine::DisplayText() const {
    if (FError)
        return FOutOfRange ? Texts().outOfRange : Texts().error;
    if (!FEntry.isEmpty())
        return QString(FEntry).replace(QLatin1Char('.'), QLocale().decimalPoint());
    return FormatNumber(FDisplay);
}

// ---- TCalculatorPopup -------------------------------------------------------------------------

TCalculatorPopup::TCalculatorPopup(QWidget* parent) : QFrame(parent, Qt::Popup) {
    setObjectName(QStringLiteral("AmountCalculator"));
    // The popup is deleted once closed, so TAmountEdit's QPointer to it turns null and a later
    // OpenCalculator builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    auto* display = new QFrame(this);
    display->setFrameShape(QFrame::StyledPanel);
    display->setFrameShadow(QFrame::Sunken);
    display->setAutoFillBackground(true);
    display->setBackgroundRole(QPalette::Base);
    auto* displayLayout = new QHBoxLayout(display);
    displayLayout->setContentsMargins(4, 2, 4, 2);
    laPending = new QLabel(display);
    laPending->setObjectName(QStringLiteral("laPending"));
    laPending->setMinimumWidth(10);
    laDisplay = new QLabel(display);
    laDisplay->setObjectName(QStringLiteral("laDisplay"));
    laDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = laDisplay->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    laDisplay->setFont(big);
    displayLayout->addWidget(laPending);
    displayLayout->addWidget(laDisplay, 1);
    layout->addWidget(display);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    struct Pad {
        QString caption;
        QChar key;
    };
    const CalculatorTexts& t = Texts();
    const Pad pads[5][4] = {
        {{t.clear, QLatin1Char('C')},
         {t.backspace, QLatin1Char('\b')},
         {t.sign, QLatin1Char('~')},
         {QStringLiteral("/"), QLatin1Char('/')}},
        {{QStringLiteral("7"), QLatin1Char('7')},
         {QStringLiteral("8"), QLatin1Char('8')},
         {QStringLiteral("9"), QLatin1Char('9')},
         {QStringLiteral("*"), QLatin1Char('*')}},
        {{QStringLiteral("4"), QLatin1Char('4')},
         {QStringLiteral("5"), QLatin1Char('5')},
         {QStringLiteral("6"), QLatin1Char('6')},
         {QStringLiteral("-"), QLatin1Char('-')}},
        {{QStringLiteral("1"), QLatin1Char('1')},
         {QStringLiteral("2"), QLatin1Char('2')},
         {QStringLiteral("3"), QLatin1Char('3')},
         {QStringLiteral("+"), QLatin1Char('+')}},
        {{QStringLiteral("0"), QLatin1Char('0')},
         {QString(QLocale().decimalPoint()), QLatin1Char('.')},
         {QStringLiteral("="), QLatin1Char('=')},
         {t.ok, QLatin1Char('\r')}},
    };
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 4; ++col) {
            const Pad& pad = pads[row][col];
            auto* button = new QToolButton(this);
            button->setText(pad.caption);
            // Buttons never take focus, so keyboard input keeps reaching the popup's keyPressEvent
            // while the mouse is used.
            button->setFocusPolicy(Qt::NoFocus);
            button->setMinimumSize(30, 24);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            const QChar key = pad.key;
            connect(button, &QToolButton::clicked, this, [this, key] {
                // The OK pad sends '\r', which the engine does not know; it is handled here as
                // Accept instead.
                if (key == QLatin1Char('\r'))
                    Accept();
                else
                    PressKey(key);
            });
            grid->addWidget(button, row, col);
        }
    }
    layout->addLayout(grid);
    UpdateDisplay();
}

void TCalculatorPopup::SetValue(double value) {
    FEngine.SetValue(value);
    UpdateDisplay();
}

void TCalculatorPopup::PressKey(QChar key) {
    FEngine.Key(key);
    UpdateDisplay();
}

void TCalculatorPopup::Accept() {
    FEngine.Evaluate();
    // Evaluate has applied any pending operation, so the range check in ApplyPending has already
    // run on the final result.
    if (FEngine.HasError()) {
        // Stays open showing the error; the field keeps its value. "C" starts again, Escape leaves.
        UpdateDisplay();
        return;
    }
    emit accepted(FEngine.Value());
    close();
}

QString TCalculatorPopup::DisplayText() const {
    return laDisplay->text();
}

void TCalculatorPopup::UpdateDisplay() {
    laDisplay->setText(FEngine.DisplayText());
    laPending->setText(FEngine.HasPendingOperation() ? QString(FEngine.PendingOperation()) : QString());
}

void TCalculatorPopup::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Accept();
        return;
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Backspace:
        PressKey(QLatin1Char('\b'));
        return;
    case Qt::Key_Delete:
        PressKey(QLatin1Char('C'));
        return;
    default:
        break;
    }
    const QString text = event->text();
    if (text.size() == 1) {
        QChar key = text.at(0);
        // Lowercase c clears as well; keys the engine rejects go on to QFrame's default handling.
        if (key == QLatin1Char('c'))
            key = QLatin1Char('C');
        if (FEngine.Key(key)) {
            UpdateDisplay();
            return;
        }
    }
    QFrame::keyPressEvent(event);
}

// ---- TAmountEdit ------------------------------------------------------------------------------

namespace {

// Amounts are written with the digits 0-9 in every language, as the grids and reports show them, with
// the language's decimal mark. Digits of another script that the user types (an Arabic keyboard gives
// Arabic-Indic ones) are read as the same digits.
bool IsOrdinaryMark(const QString& mark) {
    return mark == u"." || mark == u",";
}

bool ReadAmount(const QString& input, double& value) {
    const QLocale locale;
    QString text = input;
    bool otherDigits = false;
    for (QChar& c : text) {
        // Any digit of another script is mapped through its digit value, so an Arabic-Indic five
        // becomes '5'.
        if (c.isDigit() && (c < u'0' || c > u'9')) {
            c = QChar(u'0' + c.digitValue());
            otherDigits = true;
        }
    }
    // In a locale with ASCII digits and a point or comma mark, the text the user typed is passed
    // on untouched.
    if (!otherDigits && locale.zeroDigit() == u"0" && IsOrdinaryMark(locale.decimalPoint()))
        return TryStrToAmount(input, value);
    // Otherwise the locale's mark becomes '.' and its group separator is removed, so the text can
    // be read in the C locale.
    if (!IsOrdinaryMark(locale.decimalPoint()))
        text.replace(locale.decimalPoint(), QStringLiteral("."));
    if (!IsOrdinaryMark(locale.groupSeparator()))
        text.remove(locale.groupSeparator());
    return TryStrToAmount(text, value, QLocale::c());
}

// Digits, the decimal mark, group separators and blanks (the value is read leniently), and never a
// text whose amount lies outside the range: such a keystroke or paste is not taken.
class TAmountValidator : public QValidator {
public:
    explicit TAmountValidator(QObject* parent) : QValidator(parent) {}

    State validate(QString& input, int&) const override {
        const QLocale locale;
        for (const QChar c : input) {
            // Points, commas, apostrophes and both narrow and normal no-break spaces are allowed,
            // since they serve as marks or group separators in various locales.
            const bool allowed = c.isDigit() || c.isSpace() || QStringLiteral("-.,'\u00A0\u202F").contains(c) ||
                                 locale.decimalPoint().contains(c) || locale.groupSeparator().contains(c);
            if (!allowed)
                return Invalid;
        }
        double v = 0;
        // Text that cannot be read as a number (empty, "-") stays Acceptable; only a readable
        // amount outside the range is refused.
        if (ReadAmount(input, v) && !money::InRange(TAmountEdit::Normalize(v)))
            return Invalid;
        return Acceptable;
    }
};

} // namespace

TAmountEdit::TAmountEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new TAmountValidator(this));
    QAction* calc = addAction(CalculatorIcon(), QLineEdit::TrailingPosition);
    calc->setObjectName(QStringLiteral("actCalculator"));
    calc->setToolTip(Texts().buttonHint);
    connect(calc, &QAction::triggered, this, [this] { OpenCalculator(); });
    // Shows "0" from the start, so Value and the validator never meet an empty field.
    SetValue(0);
}

double TAmountEdit::Normalize(double value) {
    if (!std::isfinite(value))
        return 0;
    // Rounds to cents: 12.345 becomes 1234.5, rounds to 1235 and gives 12.35; -0.004 rounds to
    // -0.0, which the next line turns into 0.
    value = std::round(value * 100.0) / 100.0;
    return value == 0 ? 0 : value; // no "-0"
}

double TAmountEdit::Value() const {
    double v = 0;
    if (!ReadAmount(text(), v))
        return 0;
    return Normalize(v);
}

bool TAmountEdit::IsInRange() const {
    return money::InRange(Value());
}

QString TAmountEdit::FormatValue(double value) const {
    value = Normalize(value);
    if (value == 0 && !FZeroWithDecimals)
        return QStringLiteral("0");
    QLocale loc;
    if (loc.zeroDigit() != u"0")
        return QLocale::c().toString(value, 'f', 2).replace(QLatin1Char('.'), loc.decimalPoint());
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    // Group separators are left out, so 1234.5 in German shows "1234,50", which ReadAmount reads
    // back directly.
    return loc.toString(value, 'f', 2);
}

void TAmountEdit::SetValue(double value) {
    setText(FormatValue(value));
}

void TAmountEdit::SetZeroWithDecimals(bool on) {
    FZeroWithDecimals = on;
    Reformat();
}

void TAmountEdit::Reformat() {
    // Reading and rewriting the text normalizes it: "12.345" becomes "12.35" and unreadable text
    // becomes "0".
    SetValue(Value());
}

void TAmountEdit::OpenCalculator(QChar firstKey) {
    if (FCalculator)
        FCalculator->close();
    auto* calc = new TCalculatorPopup(this);
    FCalculator = calc;
    calc->SetValue(Value());
    connect(calc, &TCalculatorPopup::accepted, this, [this](double v) {
        SetValue(v);
        selectAll();
        // setText does not emit textEdited, so it is emitted here to make a calculator result look
        // like a user edit to listeners.
        emit textEdited(text());
    });
    calc->adjustSize();
    // Placed below the field with its right edge on the field's right edge. If that runs past the
    // screen's bottom it goes above the field, and the x position is clamped into the available
    // width.
    QPoint pos = mapToGlobal(QPoint(width() - calc->width(), height()));
    if (const QScreen* screen = this->screen()) {
        const QRect avail = screen->availableGeometry();
        if (pos.y() + calc->height() > avail.bottom())
            pos.setY(mapToGlobal(QPoint(0, 0)).y() - calc->height());
        pos.setX(std::max(avail.left(), std::min(pos.x(), avail.right() - calc->width())));
    }
    calc->move(pos);
    calc->show();
    calc->setFocus(Qt::PopupFocusReason);
    if (!firstKey.isNull())
        calc->PressKey(firstKey);
}

void TAmountEdit::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (text.size() == 1 && QStringLiteral("*+-/=").contains(text.at(0))) {
        const QChar key = text.at(0);
        // '+', '-', '*' and '/' start that operation on the field's amount; '=' only opens the
        // calculator. None of these characters reaches the field's text.
        OpenCalculator(key == QLatin1Char('=') ? QChar() : key);
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier)) || event->key() == Qt::Key_F4) {
        OpenCalculator();
        event->accept();
        return;
    }
    // At most 14 typed characters; QLineEdit's own limit would also cut values set by the program.
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier) &&
        this->text().size() - selectedText().size() + text.size() > kMaxTyped) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The text is normalized before listeners hear returnPressed, and the event is consumed so
        // it does not reach a dialog's default button.
        Reformat();
        emit returnPressed();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TAmountEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    // A click into a field that holds no amount yet takes the whole zero, so that the digits typed
    // next replace it instead of joining it.
    if (event->button() == Qt::LeftButton && Value() == 0)
        selectAll();
}

void TAmountEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // While the calculator is open, focus has only moved to the popup, so the field's text is left
    // as it is.
    if (!FCalculator)
        Reformat();
}

TTextSection& CalculatorTextSection() {
    // Built once, on the first call: each calculator text is bound under its number in the
    // "TCalculator" section.
    static TTextSection section = [] {
        TTextSection section(QStringLiteral("TCalculator"));
        CalculatorTexts& t = Texts();
        section.Bind(35001, t.clear);
        section.Bind(35002, t.backspace);
        section.Bind(35003, t.sign);
        section.Bind(35004, t.ok);
        section.Bind(35005, t.error);
        section.Bind(35006, t.outOfRange);
        section.Bind(35007, t.buttonHint);
        return section;
    }();
    return section;
}
