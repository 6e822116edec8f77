/*
 * Drives the update check and the download as a chain of network replies on the event loop.
 * CheckVersion fetches the version file. VersionFileFinished parses it and accepts a newer version
 * only with a valid signature over the version, the address and the hash. Proceed then downloads
 * that address into a freshly created file, and DownloadChunk writes and hashes each chunk.
 * DownloadFinished compares the hash and emits downloaded(). FReply holds the one live reply, and
 * FRefusal carries the reason whenever the updater itself aborts a transfer, so the finish
 * handlers can tell that case from a network error.
 */
#include "update/self_updater.h"

#include "update/update_settings.h"
#include "update/update_texts.h"
#include "update/version_compare.h"
#include "update/version_file.h"

#include <QDir>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cmath>

namespace {

// A version file is a few lines; anything much longer is not one.
constexpr qint64 kMaxVersionFileBytes = 64 * 1024;

bool SameOrigin(const QUrl& from, const QUrl& to) {
    if (to.host().compare(from.host(), Qt::CaseInsensitive) != 0)
        return false;
    if (from.scheme() == u"https" && to.scheme() != u"https")
        return false; // never down to plain HTTP
    const int defaultPort = to.scheme() == u"https" ? 443 : 80;
    const int fromDefault = from.scheme() == u"https" ? 443 : 80;
    return to.port(defaultPort) == from.port(fromDefault) || from.scheme() != to.scheme();
}

} // namespace

TSelfUpdater::TSelfUpdater(TRequest request, QObject* parent) : QObject(parent), FRequest(std::move(request)) {
    FNam.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

// A running download is cancelled so that its partial file is deleted; otherwise only a pending
// reply, if there is one, is dropped.
TSelfUpdater::~TSelfUpdater() {
    if (FDownloading)
        Cancel();
    else
        DropReply();
}

QNetworkReply* TSelfUpdater::Get(const QUrl& url) {
    QNetworkRequest request(url);
    // With user-verified redirects, each redirect waits in Redirected until redirectAllowed is
    // emitted, up to 5 hops.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(FRequest.TimeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString(QStringLiteral("Quillfen/") + FRequest.Version));
    // Clearing the refusal here stops a reason left over from the previous transfer from marking
    // this one as refused.
    FRefusal.clear();
    QNetworkReply* reply = FNam.get(request);
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& to) { Redirected(reply, to); });
    return reply;
}

// The target is checked against the URL the reply started from and against the scheme rules. A
// refused redirect aborts the reply with the reason stored in FRefusal, which the finish handler
// then reports.
void TSelfUpdater::Redirected(QNetworkReply* reply, const QUrl& to) {
    const QUrl from = reply->request().url();
    if (SameOrigin(from, to) && update::AddressAllowed(to, FRequest.AllowPlainHttp)) {
        emit reply->redirectAllowed();
        return;
    }
    FRefusal = update::texts::RedirectRefused(to.toDisplayString());
    reply->abort();
}

// FReply is cleared and the reply disconnected before the abort, so the finished signal that the
// abort raises never reaches a finish handler; those handlers return when FReply is null.
void TSelfUpdater::DropReply() {
    if (!FReply)
        return;
    QNetworkReply* reply = FReply;
    FReply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

// ---- the version file ------------------------------------------------------------------------------

void TSelfUpdater::CheckVersion() {
    // Dropping any earlier reply first means only this check's reply can reach
    // VersionFileFinished.
    DropReply();
    FCheck = Check::Pending;
    FError.clear();
    if (!update::AddressAllowed(FRequest.VersionURL, FRequest.AllowPlainHttp)) {
        FCheck = Check::Refused;
        FError = update::texts::InsecureAddress(FRequest.VersionURL.toDisplayString());
        emit checked();
        return;
    }
    FReply = Get(FRequest.VersionURL);
    QNetworkReply* reply = FReply;
    // The reply is aborted once the body passes 64 KiB, for example at 70,000 bytes. The
    // empty-refusal test keeps later progress signals from aborting again.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (received > kMaxVersionFileBytes && FRefusal.isEmpty()) {
            FRefusal = update::texts::NotAvailable();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, &TSelfUpdater::VersionFileFinished);
}

void TSelfUpdater::VersionFileFinished() {
    QNetworkReply* reply = FReply;
    if (!reply)
        return;
    FReply = nullptr;
    // deleteLater lets the reply still be read below; it is freed after this handler returns.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reason set by the updater, such as an oversized file or a refused redirect, wins over the
    // generic text. Any other error, or a status other than 200, counts as not available.
    if (!FRefusal.isEmpty() || reply->error() != QNetworkReply::NoError || status != 200) {
        FCheck = Check::NotAvailable;
        FError = FRefusal.isEmpty() ? update::texts::NotAvailable() : FRefusal;
        emit checked();
        return;
    }
    const update::TVersionFile file = update::ParseVersionFile(reply->readAll());
    if (!update::IsNewerVersion(file.version, FRequest.Version)) {
        FCheck = Check::UpToDate; // also a file without a version line: nothing newer is offered
        emit checked();
        return;
    }
    // When the file names no address, the configured setup address is used, and the signature must
    // cover that address.
    const QString url = file.url.isEmpty() ? FRequest.SetupURL.toString() : file.url;
    if (!update::VerifyVersionSignature(file.version, url, file.sha256, file.signature, FRequest.PublicKey)) {
        FCheck = Check::Refused;
        FError = update::texts::NotSigned();
        emit checked();
        return;
    }
    // The signed address is still checked for scheme and host, so an HTTP address is refused
    // unless plain HTTP is allowed.
    if (!update::AddressAllowed(QUrl(url), FRequest.AllowPlainHttp)) {
        FCheck = Check::Refused;
        FError = update::texts::InsecureAddress(url);
        emit checked();
        return;
    }
    FNewVersion = file.version;
    FDescription = file.description;
    FDownloadURL = QUrl(url);
    // The hash is stored in lower case to match the lower-case hex that DownloadFinished compares
    // it with.
    FSha256 = file.sha256.toLower();
    FCheck = Check::Newer;
    emit checked();
}

// ---- the download ----------------------------------------------------------------------------------

QString TSelfUpdater::DownloadedFile() const {
    return QDir(FRequest.DownloadFolder).filePath(FRequest.SetupName);
}

void TSelfUpdater::Proceed() {
    // The assert catches a wrong call in debug builds. The test below reports it in release builds
    // through downloaded(false).
    Q_ASSERT(FCheck == Check::Newer);
    DropReply();
    FError.clear();
    FCancelled = false;
    FReceived = 0;
    // Hash, byte count and flags start fresh, so Proceed can be called again after a failed
    // download.
    FHash.reset();
    if (FCheck != Check::Newer) {
        FError = update::texts::NotAvailable();
        emit downloaded(false);
        return;
    }
    const QString target = DownloadedFile();
    QDir().mkpath(FRequest.DownloadFolder);
    // The folder is made owner-only whether or not it was just created.
    QFile::setPermissions(FRequest.DownloadFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // A leftover file or a dangling link (for which exists() is false) is removed first, because
    // NewOnly fails on any existing name.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        QFile::remove(target);
    FFile.setFileName(target);
    // NewOnly: the file is created here, never opened through something planted in its place.
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        FError = update::texts::CannotWrite(target);
        emit downloaded(false);
        return;
    }
    FDownloading = true;
    FReply = Get(FDownloadURL);
    QNetworkReply* reply = FReply;
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { DownloadChunk(reply); });
    connect(reply, &QNetworkReply::finished, this, &TSelfUpdater::DownloadFinished);
}

void TSelfUpdater::DownloadChunk(QNetworkReply* reply) {
    // Chunks from a replaced reply, after a cancel, or after the updater refused the transfer are
    // ignored.
    if (reply != FReply || !FDownloading || !FRefusal.isEmpty())
        return;
    const QByteArray chunk = reply->readAll();
    if (chunk.isEmpty())
        return;
    // A short write aborts the transfer with a reason, which DownloadFinished then reports.
    if (FFile.write(chunk) != chunk.size()) {
        FRefusal = update::texts::CannotWrite(FFile.fileName());
        reply->abort();
        return;
    }
    FHash.addData(chunk);
    FReceived += chunk.size();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = length.isValid() ? length.toLongLong() : -1;
    // Without a length (or with one smaller than what came) there is no fraction to show: 100 %.
    const int percent =
        total <= 0 || total < FReceived ? 100 : int(std::lround(double(FReceived) * 100.0 / double(total)));
    emit progress(percent);
}

// The partial file is closed and deleted before the failure is reported, so a failed download
// leaves no bytes behind.
void TSelfUpdater::FailDownload(const QString& error) {
    FFile.close();
    FFile.remove();
    FError = error;
    emit downloaded(false);
}

void TSelfUpdater::DownloadFinished() {
    QNetworkReply* reply = FReply;
    if (!reply)
        return;
    if (!FCancelled)
        DownloadChunk(reply); // what arrived with the end
    FReply = nullptr;
    reply->deleteLater();
    FDownloading = false;
    // A cancelled download ends here without emitting downloaded().
    if (FCancelled) {
        FFile.close();
        FFile.remove();
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The refusal test comes first because an abort by the updater also ends with a cancel error,
    // which would otherwise be reported as a stalled site.
    if (!FRefusal.isEmpty())
        return FailDownload(FRefusal);
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        return FailDownload(update::texts::Stalled());
    if (reply->error() != QNetworkReply::NoError)
        return FailDownload(update::texts::DownloadFailed(reply->errorString()));
    if (status != 200)
        return FailDownload(update::texts::DownloadFailed(QStringLiteral("HTTP %1").arg(status)));
    // Buffered bytes must reach the file before it is reported complete.
    if (!FFile.flush())
        return FailDownload(update::texts::CannotWrite(FFile.fileName()));
    // toHex gives lower-case digits, matching the stored FSha256.
    if (QString::fromLatin1(FHash.result().toHex()) != FSha256)
        return FailDownload(update::texts::WrongHash());
    FFile.close();
    // After a successful check, only the owner may read, write or run the download.
    FFile.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    emit downloaded(true);
}

void TSelfUpdater::Cancel() {
    // Outside a download, Cancel only drops a pending version-file reply, and no file is removed.
    if (!FDownloading) {
        DropReply();
        return;
    }
    FCancelled = true;
    FDownloading = false;
    if (QNetworkReply* reply = FReply) {
        reply->abort(); // finished() comes at once; DownloadFinished then removes the partial file
        // DownloadFinished may already have run during the abort and cleared FReply. Only a reply
        // still held here is disconnected and freed.
        if (FReply == reply) {
            FReply = nullptr;
            reply->disconnect(this);
            reply->deleteLater();
        }
    }
    FFile.close();
    FFile.remove();
}
