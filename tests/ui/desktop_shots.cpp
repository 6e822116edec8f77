// Not a test: renders the about box, the update question and the update dialog during a download
// (against a local server) at 1280x800 into a folder, to look at them.
//
//   quillfen_desktop_shots OUTDIR

#include "../update/test_http_server.h"
#include "../update/update_test_support.h"
#include "ui/main/about_box.h"
#include "ui/update/update_dialogs.h"
#include "update/self_updater.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

// The window drawn in the middle of a 1280x800 desktop-coloured picture.
void Save(QWidget* w, const QString& file) {
    // The canvas is the size of the desktop; the grabbed window is drawn centred on it.
    QPixmap canvas(1280, 800);
    canvas.fill(QColor(0x3a, 0x4a, 0x58));
    const QPixmap shot = w->grab();
    QPainter p(&canvas);
    // With a 400x300 window the offsets are (1280-400)/2 = 440 and (800-300)/2 = 250.
    p.drawPixmap((1280 - shot.width()) / 2, (800 - shot.height()) / 2, shot);
    p.end();
    canvas.save(file);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The output folder is the first argument, or the current folder when no argument is given.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    // mkpath of "." creates the output folder itself, together with any missing parents.
    out.mkpath(QStringLiteral("."));

    TfmAbout about(QStringLiteral("https://www.quillfen.org"));
    about.show();
    Save(&about, out.filePath(QStringLiteral("about-info.png")));
    // Index 1 selects the second tab, which is saved as the thanks picture.
    about.pcAbout->setCurrentIndex(1);
    Save(&about, out.filePath(QStringLiteral("about-thanks.png")));

    TfmUpdateCheck question(TUpdateSettings{});
    question.show();
    Save(&question, out.filePath(QStringLiteral("update-question.png")));

    TTestHttpServer server;
    TTestReleaseKey key;
    // 12 bytes repeated 100000 times gives a 1,200,000-byte download, large enough that progress
    // can be seen part of the way through.
    const QByteArray payload = QByteArray("new program\n").repeated(100000);
    const QString url = server.Url(QStringLiteral("/downloads/quillfen"));
    server.Route("/quillfen.ver",
                 {200, VersionFileFor(key, QStringLiteral("0.2.0"), url, payload,
                                      QStringLiteral("Charts and printed reports; recurring transactions in their own "
                                                     "tab; undo of an import."))});
    // The download stops after 2/5 of the payload, 480,000 bytes, so the downloading picture shows
    // a bar part of the way along rather than a finished one.
    server.Route("/downloads/quillfen", {200, payload, true, payload.size() * 2 / 5});
    TSelfUpdater::TRequest r;
    // 0.1.0 is older than the 0.2.0 the server offers, so the check finds a newer version to show.
    r.Version = QStringLiteral("0.1.0");
    r.VersionURL = QUrl(server.Url(QStringLiteral("/quillfen.ver")));
    r.SetupName = QStringLiteral("quillfen_temp");
    r.DownloadFolder = QDir::temp().filePath(QStringLiteral("quillfen-shots-download"));
    r.PublicKey = key.publicKey;
    // The local server speaks plain HTTP, which the updater otherwise refuses.
    r.AllowPlainHttp = true;
    TSelfUpdater updater(r);
    QSignalSpy checked(&updater, &TSelfUpdater::checked);
    updater.CheckVersion();
    // Waits up to ten seconds for the version check, so that the dialog has the new version's text
    // to show.
    checked.wait(10000);
    TfmSelfUpdate dialog(updater, true, QStringLiteral("https://www.quillfen.org/download"),
                         [](const QString&) { return false; });
    dialog.show();
    Save(&dialog, out.filePath(QStringLiteral("update-offered.png")));
    QSignalSpy progress(&updater, &TSelfUpdater::progress);
    dialog.btUpdateNow->click();
    // Gives the download time to reach the point where the server stops sending.
    QTest::qWait(1500);
    Save(&dialog, out.filePath(QStringLiteral("update-downloading.png")));
    // Later stops the download before the program exits.
    dialog.btLater->click();
    return 0;
}
