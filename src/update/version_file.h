#pragma once

#include <QByteArray>
#include <QString>

namespace update {

// The version file the product site serves: one "name=value" setting per line. The program reads
// "version" (the newest release), "description" (one line about it), "url" (the address of the new
// program; when absent the program's default download address), "sha256" (hex digest of that file)
// and "signature" (base64 Ed25519 signature made with the release key over SignedMessage()).
// Other lines are ignored.
struct TVersionFile {
    QString version;
    QString description;
    QString url;
    QString sha256;
    QString signature;
};

TVersionFile ParseVersionFile(const QByteArray& body);

// The bytes the release key signs: a fixed header and the version, the download address and the
// lower-case hex SHA-256 of the download, one per line. Binding all three means a signature made for
// one release cannot vouch for another file, another address or another version number.
QByteArray SignedMessage(const QString& version, const QString& url, const QString& sha256);

// True when signature (base64) is a valid Ed25519 signature of SignedMessage(version, url, sha256)
// under publicKey (32 bytes), and sha256 is 64 hex digits.
bool VerifyVersionSignature(const QString& version, const QString& url, const QString& sha256, const QString& signature,
                            const QByteArray& publicKey);

} // namespace update
