/*
 * Keeps a window's texts in step with the translator. A TWindowTranslation registers itself in its
 * constructor and unregisters in its destructor. After each later translation pass, PostTranslate
 * runs ReplaceChangedTexts over the window and then calls the window's own callback.
 * ReplaceChangedTexts looks up each text now shown in the changes of the last pass and writes the
 * new text where it finds one. TranslateWindow ties a registration to the window's lifetime by
 * making its holder a child of the window.
 */
#include "ui/window_translation.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

TWindowTranslation::TWindowTranslation(QWidget& window, QString section, std::vector<const TTextSection*> sections,
                                       std::function<void()> after)
    : FWindow(&window), FSection(std::move(section)), FSections(std::move(sections)), FAfter(std::move(after)) {
    Translator().Translate(*this);
    // The flag is cleared only after Translate returns, so a PostTranslate that the translator
    // runs during registration leaves the freshly built window alone.
    FRegistering = false;
}

TWindowTranslation::~TWindowTranslation() {
    Translator().RemoveForm(*this);
}

void TWindowTranslation::PostTranslate() {
    // FWindow is a QPointer, so it becomes null once the window is destroyed, and then nothing is
    // touched.
    if (FRegistering || !FWindow)
        return;
    ReplaceChangedTexts(*FWindow, FSections);
    if (FAfter)
        FAfter();
}

void ReplaceChangedTexts(QWidget& window, const std::vector<const TTextSection*>& sections) {
    QHash<QString, QString> changes;
    for (const TTextSection* section : sections)
        for (auto it = section->LastChanges().cbegin(); it != section->LastChanges().cend(); ++it)
            changes.insert(it.key(), it.value()); // a text two numbers share takes the first one's
    if (changes.isEmpty())
        return;
    // A text is replaced only when it is a key of changes. For example, a label showing "Open"
    // changes when the pass turned "Open" into "Ouvrir", and a text the window composed itself
    // stays as it is.
    const auto replace = [&](const QString& text, auto set) {
        const auto it = changes.constFind(text);
        if (it != changes.cend())
            set(it.value());
    };
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    // The window goes first so that its own caption and tool tip are looked up too.
    widgets.prepend(&window);
    for (QWidget* w : widgets) {
        replace(w->windowTitle(), [w](const QString& t) { w->setWindowTitle(t); });
        replace(w->toolTip(), [w](const QString& t) { w->setToolTip(t); });
        // Only the first matching kind is handled for each widget. For a line edit, only the
        // placeholder is translated, never the text typed into it.
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            replace(b->text(), [b](const QString& t) { b->setText(t); });
        else if (auto* l = qobject_cast<QLabel*>(w))
            replace(l->text(), [l](const QString& t) { l->setText(t); });
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            replace(g->title(), [g](const QString& t) { g->setTitle(t); });
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            replace(e->placeholderText(), [e](const QString& t) { e->setPlaceholderText(t); });
        else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                replace(tabs->tabText(i), [tabs, i](const QString& t) { tabs->setTabText(i, t); });
                replace(tabs->tabToolTip(i), [tabs, i](const QString& t) { tabs->setTabToolTip(i, t); });
            }
        } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
            // Only horizontal header items are looked at, and a column without one is skipped.
            for (int c = 0; c < table->columnCount(); ++c)
                if (QTableWidgetItem* item = table->horizontalHeaderItem(c))
                    replace(item->text(), [item](const QString& t) { item->setText(t); });
        } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && !combo->isEditable()) {
            for (int i = 0; i < combo->count(); ++i)
                replace(combo->itemText(i), [combo, i](const QString& t) { combo->setItemText(i, t); });
        }
    }
    // Actions are not widgets, so the widget search misses them and they are collected in a second
    // search.
    for (QAction* a : window.findChildren<QAction*>()) {
        replace(a->text(), [a](const QString& t) { a->setText(t); });
        replace(a->toolTip(), [a](const QString& t) { a->setToolTip(t); });
        replace(a->statusTip(), [a](const QString& t) { a->setStatusTip(t); });
    }
}

namespace {

// Holds a window's registration as a child of the window.
class TWindowTranslationHolder : public QObject {
public:
    // Making the holder a child of the window lets Qt delete it along with the window. Its
    // member's destructor then removes the registration.
    TWindowTranslationHolder(QWidget& window, const QString& section, std::vector<const TTextSection*> sections,
                             std::function<void()> after)
        : QObject(&window), FTranslation(window, section, std::move(sections), std::move(after)) {}

private:
    TWindowTranslation FTranslation;
};

} // namespace

void TranslateWindow(QWidget& window, const QString& section, std::vector<const TTextSection*> sections,
                     std::function<void()> after) {
    // The window owns the object through its parent, so the pointer need not be kept.
    new TWindowTranslationHolder(window, section, std::move(sections), std::move(after));
}
