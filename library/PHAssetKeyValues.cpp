// PHAssetExtension: key-value access for bindings.

#include "library/LibraryStrings.h"
#include "library/PHAssetExtension.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace PHAssetExtension {

namespace {

// An absent text becomes an invalid QVariant, which a binding can tell from a text that is present
// but empty.
QVariant optionalText(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

QVariant value(const PHAsset& asset, const QString& key)
{
    namespace K = LibraryStrings::Keys;
    using Reader = std::function<QVariant(const PHAsset&)>;
    // Built once, on the first call. The lambdas capture nothing and receive the photo as an
    // argument, so the table keeps no photo alive and serves every object.
    static const QHash<QString, Reader> readers = {
        {K::morvaneTitle, [](const PHAsset& a) { return optionalText(morvaneTitle(a)); }},
        {K::morvaneCleanTitle, [](const PHAsset& a) { return optionalText(morvaneCleanTitle(a)); }},
        {K::modifiedTitle, [](const PHAsset& a) { return optionalText(modifiedTitle(a)); }},
        {K::cachedTitle, [](const PHAsset& a) { return optionalText(cachedTitle(a)); }},
        {K::cachedCleanTitle, [](const PHAsset& a) { return optionalText(cachedCleanTitle(a)); }},
        {K::morvaneFetchKeywordTitles,
         [](const PHAsset& a) {
             const std::optional<QSet<QString>> titles = morvaneFetchKeywordTitles(a);
             // A fetch without a result gives an invalid value, while a photo without keywords
             // gives an empty list.
             if (!titles)
                 return QVariant();
             // A QSet has no fixed iteration order. Sorting gives equal sets equal lists, so a
             // binding that compares values sees no false change. The order is by character code:
             // "Zoo" comes before "apple".
             QStringList sorted(titles->begin(), titles->end());
             std::sort(sorted.begin(), sorted.end());
             return QVariant(sorted);
         }},
        {K::starRating, [](const PHAsset& a) { return QVariant(starRating(a)); }},
        {K::assetCaption, [](const PHAsset& a) { return optionalText(assetCaption(a)); }},
        {K::hasLocation, [](const PHAsset& a) { return QVariant(hasLocation(a)); }},
        {K::locationCity, [](const PHAsset& a) { return optionalText(locationCity(a)); }},
        {K::locationNames,
         [](const PHAsset& a) {
             const std::optional<QStringList> names = locationNames(a);
             return names ? QVariant(*names) : QVariant();
         }},
        {K::locationNamesString, [](const PHAsset& a) { return optionalText(locationNamesString(a)); }},
        {K::displayCreationDateString, [](const PHAsset& a) { return QVariant(displayCreationDateString(a)); }},
        // Bound as its identifier ("Europe/Paris").
        {K::displayTimeZone, [](const PHAsset& a) { return QVariant(QString::fromUtf8(displayTimeZone(a).id())); }},
    };
    const auto reader = readers.constFind(key);
    // The table goes first, so a name listed there hides a key of the same name on the photo
    // itself.
    return reader != readers.constEnd() ? (*reader)(asset) : asset.value(key);
}

// Lists direct dependencies only. cachedTitle names modifiedTitle and morvaneTitle, and
// morvaneTitle in turn names "title"; a caller that starts from a change of "title" has to follow
// both steps to reach cachedTitle.
QStringList keyPathsForValuesAffecting(const QString& key)
{
    namespace K = LibraryStrings::Keys;
    static const QHash<QString, QStringList> affecting = {
        {K::morvaneTitle, {QStringLiteral("title"), QStringLiteral("originalFilename")}},
        {K::morvaneCleanTitle, {QStringLiteral("title"), QStringLiteral("originalFilename")}},
        {K::cachedTitle, {K::modifiedTitle, K::morvaneTitle}},
        {K::cachedCleanTitle, {K::modifiedTitle, K::morvaneCleanTitle}},
        {K::starRating, {QStringLiteral("keywordProperties"), QStringLiteral("hasKeywords")}},
        {K::assetCaption,
         {QStringLiteral("descriptionProperties"), QStringLiteral("descriptionProperties.assetDescription")}},
        {K::hasLocation, {QStringLiteral("location")}},
        {K::locationNames, {QStringLiteral("location")}},
        {K::locationNamesString, {QStringLiteral("location")}},
        {K::displayCreationDateString, {QStringLiteral("creationDate")}},
    };
    // A key without an entry gives an empty list. modifiedTitle is one: it depends on no other
    // key, and setModifiedTitle announces it directly.
    return affecting.value(key);
}

} // namespace PHAssetExtension
