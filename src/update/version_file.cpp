/*
 * Reads the release version file and checks its Ed25519 signature with libsodium. ParseVersionFile
 * fills a TVersionFile from name=value lines. A caller then passes the version, url, sha256 and
 * signature to VerifyVersionSignature, which rebuilds the signed bytes with SignedMessage and
 * checks them against the release public key.
 */
#include "update/version_file.h"

#include <QList>
#include <QRegularExpression>

#include <sodium.h>

namespace update {

TVersionFile ParseVersionFile(const QByteArray& body) {
    TVersionFile file;
    for (const QByteArray& rawLine : body.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        const qsizetype eq = line.indexOf(u'=');
        // eq is -1 when the line has no '=' and 0 when the line starts with one, and both kinds of
        // line are skipped. If a name appears more than once, its last value wins.
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (name == u"version")
            file.version = value;
        else if (name == u"description")
            file.description = value;
        else if (name == u"url")
            file.url = value;
        else if (name == u"sha256")
            file.sha256 = value.toLower();
        else if (name == u"signature")
            file.signature = value;
    }
    return file;
}

QByteArray SignedMessage(const QString& version, const QString& url, const QString& sha256) {
    return "quillfen-release-v1\n" + version.toUtf8() + '\n' + url.toUtf8() + '\n' + sha256.toLower().toUtf8() + '\n';
}

bool VerifyVersionSignature(const QString& version, const QString& url, const QString& sha256, const QString& signature,
                            const QByteArray& publicKey) {
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || !hex.match(sha256).hasMatch() || version.isEmpty() ||
        url.isEmpty())
        return false;
    // AbortOnBase64DecodingErrors makes any character outside base64 fail the decode instead of
    // being skipped.
    const auto sig = QByteArray::fromBase64Encoding(signature.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!sig || sig.decoded.size() != crypto_sign_BYTES)
        return false;
    // sodium_init returns -1 only on failure and may be called again after a first success, so it
    // can run on each check.
    if (sodium_init() < 0)
        return false;
    const QByteArray message = SignedMessage(version, url, sha256);
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig.decoded.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData())) == 0;
}

} // namespace update
