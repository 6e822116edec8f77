/*
 * Test helpers that create a fresh libsodium signing key pair and write version files signed with
 * it. TTestReleaseKey owns the keys, Sign signs the fields chosen by update::SignedMessage, and
 * VersionFileFor hashes a payload and puts all fields into one text file.
 */
#pragma once

#include "update/version_file.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <sodium.h>

// A release key made for the test, and version files signed with it.
struct TTestReleaseKey {
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');

    // sodium_init must succeed before the keys can be made; if it fails, the test process aborts
    // because nothing could be signed.
    TTestReleaseKey() {
        if (sodium_init() < 0)
            abort();
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }

    // Produces a detached signature, encoded as base64, over exactly the message SignedMessage
    // builds from these three fields.
    QString Sign(const QString& version, const QString& url, const QString& sha256) const {
        const QByteArray message = update::SignedMessage(version, url, sha256);
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             static_cast<unsigned long long>(message.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return QString::fromLatin1(sig.toBase64());
    }
};

// Gives the lowercase hex form of the 32-byte digest, 64 characters long.
inline QString Sha256Hex(const QByteArray& data) {
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// A version file for version, announcing the download at url whose content is payload.
inline QByteArray VersionFileFor(const TTestReleaseKey& key, const QString& version, const QString& url,
                                 const QByteArray& payload, const QString& description = QStringLiteral("Fixes")) {
    // The signed hash is computed from payload, so the file only matches a download whose bytes
    // are exactly payload.
    const QString sha = Sha256Hex(payload);
    // Each key=value line ends in a newline, and the signature covers the same version, url and
    // sha values written above it.
    return ("version=" + version + "\ndescription=" + description + "\nurl=" + url + "\nsha256=" + sha +
            "\nsignature=" + key.Sign(version, url, sha) + "\n")
        .toUtf8();
}
