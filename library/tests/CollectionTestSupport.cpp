#include "library/tests/CollectionTestSupport.h"

#include "platform/core/Dispatch.h"

void RecordingObserver::assetCollectionDidChange(AssetCollection* collection,
                                                 const PHFetchResultChangeDetails<PHAsset>* details)
{
    calls.push_back({collection, details != nullptr, Dispatch::isMainThread()});
}

PHFetchResult<PHAsset> fetchLetters(const LibraryFixture& fixture, const QString& letters, bool ascending)
{
    PHFetchOptions options = fixture.options();
    options.setSortDescriptors({{QStringLiteral("creationDate"), ascending}});
    if (letters == QLatin1String("*"))
        return PHAsset::fetchAssets(options);
    QStringList identifiers;
    for (const QString& letter : letters.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        identifiers.append(fixture.photoIds.value(letter));
    return PHAsset::fetchAssets(identifiers, options);
}

IndexSet indexes(std::initializer_list<int> list) { return IndexSet(list); }

QString describe(const std::optional<IndexSet>& selection)
{
    if (!selection)
        return QStringLiteral("none");
    QStringList parts;
    for (int index : *selection)
        parts.append(QString::number(index));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}
