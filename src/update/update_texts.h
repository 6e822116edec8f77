/*
 * Builds the fixed English messages that the updater stores as its error text. Messages with a
 * parameter put the given address, file name or reason in place of %1.
 */
#pragma once

#include <QString>

// The update check's messages to the user (English; replaced by the translator by name).
namespace update::texts {
// Also the fallback when the updater broke off a transfer without a reason of its own, and the
// text for a version file over 64 KiB.
inline QString NotAvailable() {
    return QStringLiteral("Updates are not available at this moment");
}
inline QString NotSigned() {
    return QStringLiteral("The update information from the web site is not signed with the Quillfen release "
                          "key. Nothing was downloaded.");
}
inline QString WrongHash() {
    return QStringLiteral("The downloaded file is not the release that was announced (its checksum differs). "
                          "It was deleted and nothing was installed.");
}
// Also used when the request for the version file is redirected elsewhere.
inline QString RedirectRefused(const QString& url) {
    return QStringLiteral("The download was sent on to another address (%1). It was refused, and the partial "
                          "file was deleted.")
        .arg(url);
}
inline QString InsecureAddress(const QString& url) {
    return QStringLiteral("The address %1 is not a secure (HTTPS) address. Nothing was downloaded.").arg(url);
}
inline QString Stalled() {
    return QStringLiteral("The web site stopped answering. The partial file was deleted.");
}
// reason is either the network error string or an HTTP status such as "HTTP 404".
inline QString DownloadFailed(const QString& reason) {
    return QStringLiteral("The download failed: %1. The partial file was deleted.").arg(reason);
}
// file is the full path of the download.
inline QString CannotWrite(const QString& file) {
    return QStringLiteral("The download could not be written to %1.").arg(file);
}
} // namespace update::texts
