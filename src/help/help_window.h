#pragma once

#include <QMainWindow>
#include <QTextBrowser>
#include <QUrl>

class QHelpEngine;
class QLineEdit;
class QTabWidget;

// The page view of the help window: reads qthelp:// pages from the help engine; addresses outside
// the manual open in the user's browser.
class THelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    THelpBrowser(QHelpEngine& engine, QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
    void doSetSource(const QUrl& url, QTextDocument::ResourceType type) override;

private:
    QHelpEngine& FEngine;
};

// The help collection the window works on: a copy of the installed collection (helpFolder holds
// quillfen.qhc and quillfen.qch) in this user's folder cacheFolder, where the engine may keep its
// settings and full-text index. The copy is made again when the installed manual changed. Returns
// the copy's collection file, or the empty string when the installed files are missing.
QString PrepareUserCollection(const QString& helpFolder, const QString& cacheFolder);

// Quillfen's help window: contents, index and full-text search on the left, the page on the right.
class TfmHelp : public QMainWindow {
    Q_OBJECT
public:
    // collectionFile: a writable help collection of this user; qchFile: the manual to register in it.
    TfmHelp(const QString& collectionFile, const QString& qchFile, QWidget* parent = nullptr);
    ~TfmHelp() override;

    bool IsReady() const { return FReady; }
    QString SetupError() const { return FError; }
    // Shows a topic path (empty: the default topic) and comes to the front.
    void DisplayTopic(const QString& topic);
    // Runs one line of the command protocol ("show TOPIC").
    void HandleCommand(const QString& line);

    QUrl CurrentUrl() const;
    QHelpEngine& Engine() { return *FEngine; }
    QTabWidget* Tabs() const { return pcNavigation; }
    THelpBrowser* Browser() const { return FBrowser; }
    QLineEdit* IndexFilter() const { return edIndexFilter; }

private:
    void Search();

    QHelpEngine* FEngine = nullptr;
    THelpBrowser* FBrowser = nullptr;
    QTabWidget* pcNavigation = nullptr;
    QLineEdit* edIndexFilter = nullptr;
    bool FReady = false;
    QString FError;
};
