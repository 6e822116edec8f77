#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class TSettingsStore;

// What the user chose in the update question dialog.
struct TUpdateSettings {
    bool DoChecks = true;   // "Remind to check for updates"
    bool DoQuietly = false; // "Check periodically and quietly"
};

namespace update {

// The product's web site. The help and feedback links and the update check live under it. A user
// may point the program at another address with the setting "website" (section [DM]).
inline const QString kDefaultProductSite = QStringLiteral("https://www.quillfen.org");
inline const QString kSiteKey = QStringLiteral("website");
// The release key's public half (Ed25519, base64), with which every version file must be signed.
// Kept as the default of a setting so that a test or a private mirror can use a key of its own.
inline const QString kPublicKeyKey = QStringLiteral("Update\\PublicKey");
extern const char* const kReleasePublicKey;

// Paths under the site: the version file, the new program and the download page.
inline const QString kVersionFilePath = QStringLiteral("/quillfen.ver");
inline const QString kSetupPath = QStringLiteral("/downloads/quillfen-x86_64.AppImage");
inline const QString kDownloadPagePath = QStringLiteral("/download");
inline const QString kSetupName = QStringLiteral("quillfen_temp");

TUpdateSettings ReadUpdateSettings(const TSettingsStore& store);
void WriteUpdateSettings(TSettingsStore& store, const TUpdateSettings& settings);

// The site address without a trailing slash: the "website" setting, or the default.
QString ProductSite(const TSettingsStore& store);
// Plain HTTP is allowed only for a site the user wrote into the settings himself; the default, and
// anything the program was sent to, must be HTTPS.
bool PlainHttpAllowed(const TSettingsStore& store);
// An address the updater may fetch: HTTPS, or HTTP when allowPlainHttp; always with a host.
bool AddressAllowed(const QUrl& url, bool allowPlainHttp);
// The 32 bytes of the release key (the setting, else the built-in key); empty when not valid.
QByteArray ReleasePublicKey(const TSettingsStore& store);

} // namespace update
