/*
 * Reads and writes the two update choices. From the settings store it also derives the site
 * address, the plain-HTTP rule, the address test and the release key. The site address and the
 * plain-HTTP rule both read the same "website" value. The updater applies AddressAllowed to the
 * version address, to each redirect target and to the download address.
 */
#include "update/update_settings.h"

#include "app/settings_store.h"

namespace update {

// The public half of the project's release key. The secret half never enters the repository;
// scripts/sign-release.sh signs a version file with it (docs/releasing.md).
const char* const kReleasePublicKey = "iGB2g446jZKC5mcJx5cHuFL142zorBuV17b1PRkrn10=";

namespace {
const QString kCheckUpdatesKey = QStringLiteral("checkupdates");
const QString kCheckQuietlyKey = QStringLiteral("checkupdatesquietly");
// An Ed25519 public key is 32 bytes long.
constexpr qsizetype kPublicKeyBytes = 32;
} // namespace

TUpdateSettings ReadUpdateSettings(const TSettingsStore& store) {
    TUpdateSettings s;
    // The fallbacks true and false match the defaults of TUpdateSettings.
    s.DoChecks = store.ReadBoolean(kCheckUpdatesKey, true);
    s.DoQuietly = store.ReadBoolean(kCheckQuietlyKey, false);
    return s;
}

void WriteUpdateSettings(TSettingsStore& store, const TUpdateSettings& settings) {
    store.WriteBoolean(kCheckUpdatesKey, settings.DoChecks);
    store.WriteBoolean(kCheckQuietlyKey, settings.DoQuietly);
}

QString ProductSite(const TSettingsStore& store) {
    QString site = store.ReadString(kSiteKey).trimmed();
    if (site.isEmpty())
        site = kDefaultProductSite;
    while (site.endsWith(u'/'))
        site.chop(1);
    return site;
}

bool PlainHttpAllowed(const TSettingsStore& store) {
    // The raw setting is tested rather than ProductSite, so the built-in default never enables
    // HTTP. An empty setting has no scheme and gives false.
    const QUrl configured(store.ReadString(kSiteKey).trimmed());
    return configured.scheme() == u"http";
}

bool AddressAllowed(const QUrl& url, bool allowPlainHttp) {
    // A relative or malformed address has no host and is refused.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return url.scheme() == u"https" || (allowPlainHttp && url.scheme() == u"http");
}

QByteArray ReleasePublicKey(const TSettingsStore& store) {
    const QString text = store.ReadString(kPublicKeyKey, QString::fromLatin1(kReleasePublicKey)).trimmed();
    // A character outside base64 makes the decoding fail rather than being skipped. A result of
    // any length other than 32 bytes also gives an empty key.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kPublicKeyBytes)
        return {};
    return decoded.decoded;
}

} // namespace update
