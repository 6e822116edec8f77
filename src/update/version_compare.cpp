/*
 * Checks and orders dotted version numbers. Parts turns a text into its numeric parts, or into
 * nothing when the text is not a version, and both IsValidVersion and CompareVersions go through
 * it. IsNewerVersion requires the candidate to be valid and to compare above the current version.
 */
#include "update/version_compare.h"

#include <QList>

#include <optional>

namespace update {
namespace {

std::optional<QList<quint64>> Parts(const QString& version) {
    const QString text = version.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QList<quint64> parts;
    for (const QStringView part : QStringView(text).split(u'.')) {
        // A part holds at most 9 digits, so every value stays below 10^9 and toULongLong cannot
        // overflow. Texts such as "1..2" or "1." produce an empty part and fail.
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        for (const QChar c : part)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        parts.append(part.toULongLong());
    }
    return parts;
}

} // namespace

bool IsValidVersion(const QString& version) {
    return Parts(version).has_value();
}

int CompareVersions(const QString& a, const QString& b) {
    const auto pa = Parts(a), pb = Parts(b);
    if (!pa || !pb)
        return int(pa.has_value()) - int(pb.has_value());
    const qsizetype n = std::max(pa->size(), pb->size());
    for (qsizetype i = 0; i < n; ++i) {
        const quint64 x = i < pa->size() ? pa->at(i) : 0, y = i < pb->size() ? pb->at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool IsNewerVersion(const QString& candidate, const QString& current) {
    return IsValidVersion(candidate) && CompareVersions(candidate, current) > 0;
}

} // namespace update
