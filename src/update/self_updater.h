#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

// Asks the product site whether a newer version exists and downloads it. Everything runs on the
// event loop of the caller's thread through signals: nothing here waits or spins a loop of its own.
//
// Nothing downloaded is handed on unless it is verified: the version file must carry a valid
// Ed25519 signature of the release key over the version, the download address and the download's
// SHA-256, and the downloaded bytes must hash to that SHA-256. Only HTTPS addresses are fetched
// (plain HTTP when the request allows it), and a redirect is followed only to the same host, never
// from HTTPS down to HTTP.
class TSelfUpdater : public QObject {
    Q_OBJECT
public:
    // The outcome of the whole check, as the main window reports it.
    enum Result : int { urUpToDate = 0, urStarted = 1, urNotAvailable = 2, urLater = 3 };

    struct TRequest {
        QString Version;        // the running program's version
        QUrl VersionURL;        // the version file
        QUrl SetupURL;          // the new program, when the version file names no address
        QString SetupName;      // file name of the download
        QString DownloadFolder; // a folder of the user's own; created (owner only) when missing
        QByteArray PublicKey;   // 32 bytes of the release key
        bool AllowPlainHttp = false;
        int TimeoutMs = 15000; // a transfer that receives nothing for this long is given up
    };

    enum class Check { Pending, UpToDate, Newer, NotAvailable, Refused };

    explicit TSelfUpdater(TRequest request, QObject* parent = nullptr);
    ~TSelfUpdater() override;

    // Reads the version file; emits checked() once with CheckOutcome() set.
    void CheckVersion();
    Check CheckOutcome() const { return FCheck; }
    QString NewVersion() const { return FNewVersion; }
    QString Description() const { return FDescription; }
    QUrl DownloadURL() const { return FDownloadURL; }

    // Downloads the new program (after a check that found a newer, signed version). Emits progress()
    // after every chunk and downloaded() once at the end; true means the whole file is there and its
    // hash is the signed one. After a failure the partial file has been deleted and ErrorText() says why.
    void Proceed();
    // Stops a running download at once: the connection is dropped and the partial file deleted before
    // this returns. downloaded() is not emitted for a cancelled download.
    void Cancel();
    bool IsDownloading() const { return FDownloading; }

    QString DownloadedFile() const;
    QString ErrorText() const { return FError; }

signals:
    void checked();
    void progress(int percent);
    void downloaded(bool ok);

private:
    QNetworkReply* Get(const QUrl& url);
    void Redirected(QNetworkReply* reply, const QUrl& url);
    void VersionFileFinished();
    void DownloadChunk(QNetworkReply* reply);
    void DownloadFinished();
    void FailDownload(const QString& error);
    void DropReply();

    TRequest FRequest;
    QNetworkAccessManager FNam;
    QPointer<QNetworkReply> FReply;
    QString FRefusal; // set when the updater itself breaks a transfer off, with the reason
    bool FDownloading = false;
    bool FCancelled = false;

    Check FCheck = Check::Pending;
    QString FNewVersion;
    QString FDescription;
    QUrl FDownloadURL;
    QString FSha256;
    QString FError;

    QFile FFile;
    QCryptographicHash FHash{QCryptographicHash::Sha256};
    qint64 FReceived = 0;
};
