#pragma once

#include "app/text_section.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

// A window's registration with the translator for its lifetime. The window's texts live in its text
// sections, which the translator changes first (they are registered at start-up); after every later
// pass this object puts the new texts on the window's widgets and actions (captions, labels, buttons,
// menus, hints, tab and column titles), then calls after() so the window can rebuild the texts it
// composes at run time (its caption, summaries).
class TWindowTranslation : public ITranslatable {
public:
    TWindowTranslation(QWidget& window, QString section, std::vector<const TTextSection*> sections,
                       std::function<void()> after = {});
    ~TWindowTranslation() override;
    TWindowTranslation(const TWindowTranslation&) = delete;
    TWindowTranslation& operator=(const TWindowTranslation&) = delete;

    void Translate(quint16, const QString&) override {}
    QString GetTranslateSectionName() const override { return FSection; }
    void PostTranslate() override;

private:
    QPointer<QWidget> FWindow;
    QString FSection;
    std::vector<const TTextSection*> FSections;
    std::function<void()> FAfter;
    bool FRegistering = true; // the window was just built from the current texts
};

// Replaces in window, its widgets and its actions every text that the last pass of the translator
// changed in one of sections by the new text.
void ReplaceChangedTexts(QWidget& window, const std::vector<const TTextSection*>& sections);

// Registers window with the translator until the window is destroyed (the registration is a child
// object of the window): the one line each window's constructor adds after building its widgets.
void TranslateWindow(QWidget& window, const QString& section, std::vector<const TTextSection*> sections,
                     std::function<void()> after = {});
