/*
 * Drives a real main viewer in a window for command tests, with photos and albums added to the
 * managed library. The steps build on each other: add photos, put them in an album, show it with
 * everything selected, send a command, wait for the library tasks, then read stars or keywords.
 * The readers look a photo up again through current() instead of using the object the test holds.
 * The library is reached through a single instance, so what one test adds can still be there for
 * the next.
 */
#include "viewer/tests/ViewerCommandsSupport.h"

#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHLibraryBuilder.h"

namespace {

// Numbers photos and albums alike across all fixtures of the program, so generated titles and file
// names do not repeat.
int photoCounter = 0;

} // namespace

ViewerCommandsTest::ViewerCommandsTest()
{
    m_viewer = std::make_unique<MainViewerViewController>(nullptr, &m_defaults);
    m_window.setCentralWidget(m_viewer->view());
    m_window.resize(900, 700);
    ActionRouter::setItemKind(&m_item, ActionRouter::ItemKind::MenuItem);
}

ViewerCommandsTest::~ViewerCommandsTest()
{
    // Waits first, so that running tasks can finish while the viewer still exists. The window took
    // ownership of the view in the constructor and has to give it back before the viewer is
    // destroyed.
    waitUntilChangesComplete();
    m_window.takeCentralWidget();
    m_viewer.reset();
}

PHAssetPtr ViewerCommandsTest::addPhoto(const PhotoSpec& spec)
{
    const PHPhotoLibraryPtr library = ManagedLibrary::instance().library();
    PHLibraryBuilder builder(library);
    PHAssetRecord record;
    const int number = ++photoCounter;
    record.title = QStringLiteral("Command photo %1").arg(number);
    record.originalFilename = QStringLiteral("CMD_%1.JPG").arg(number);
    record.originalPath = QStringLiteral("/nonexistent/command%1.jpg").arg(number);
    record.location = spec.location;
    record.favorite = spec.favorite;
    const PHAssetPtr photo = builder.addAsset(record);
    EXPECT_TRUE(photo) << builder.lastError().toStdString();
    QStringList titles = spec.keywords;
    // A rating is stored as a keyword: 3 stars add the title found under 3, and 0 adds none.
    if (spec.stars > 0)
        titles.append(PHAssetExtension::starRatingKeywordTitles().value(spec.stars));
    QStringList keywordIds;
    for (const QString& title : titles) {
        // Keywords from earlier photos are reused by title; only an unknown title creates a new
        // one.
        const auto existing = PHKeyword::fetchKeywords({title}, PhotoLibraryManager::makeFetchOptions()).firstObject();
        keywordIds.append(existing ? existing->localIdentifier() : builder.addKeyword(title));
    }
    // A failed addAsset() is reported above but does not end the function, hence the check for
    // null here and at the return.
    if (photo && !keywordIds.isEmpty())
        builder.addKeywordsToAsset(photo->localIdentifier(), keywordIds);
    QString error;
    EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
    return photo ? current(photo) : nullptr;
}

AssetList ViewerCommandsTest::addPhotos(const std::vector<PhotoSpec>& specs)
{
    AssetList photos;
    for (const PhotoSpec& spec : specs)
        photos.push_back(addPhoto(spec));
    return photos;
}

PHAssetCollectionPtr ViewerCommandsTest::addAlbum(const AssetList& photos)
{
    return ManagedLibrary::instance().addAlbum(QStringLiteral("Command album %1").arg(++photoCounter), photos);
}

PHAssetCollectionPtr ViewerCommandsTest::addSharedAlbum(const AssetList& photos)
{
    PHLibraryBuilder builder(ManagedLibrary::instance().library());
    const QString identifier = builder.addSharedAlbum(QStringLiteral("Shared command album %1").arg(++photoCounter),
                                                      true, true, PhotoLibraryManager::localIdentifiers(photos));
    QString error;
    EXPECT_TRUE(builder.commit(&error)) << error.toStdString();
    // The album can be fetched only after the commit, though its identifier is known before.
    return PHAssetCollection::fetchAssetCollections({identifier}, PhotoLibraryManager::makeFetchOptions()).firstObject();
}

void ViewerCommandsTest::showAllSelected(const PHAssetCollectionPtr& album)
{
    m_viewer->showCollection(album);
    AssetCollection& shown = *m_viewer->assetCollection();
    IndexSet all;
    for (int i = 0; i < shown.count(); ++i)
        all.add(i);
    shown.setSelectionIndexes(all);
    // The selection is held both as indexes in the collection and as assets in the viewer. The
    // second is derived from the first, so the indexes must be set before this call.
    m_viewer->setSelectedAssets(shown.selectedAssets());
}

bool ViewerCommandsTest::send(const char* action, qint64 tag, const QVariant& representedObject)
{
    // The same item is reused for every command, so all three properties are set each time;
    // otherwise the tag or data of the previous one would remain.
    ActionRouter::setSelector(&m_item, action);
    ActionRouter::setTag(&m_item, tag);
    m_item.setData(representedObject);
    return ActionRouter::shared().sendAction(action, nullptr, &m_item, m_viewer->view());
}

int ViewerCommandsTest::starsOf(const PHAssetPtr& photo)
{
    const PHAssetPtr now = current(photo);
    // -1 marks a photo that is no longer found.
    return now ? PHAssetExtension::starRating(*now) : -1;
}

QSet<QString> ViewerCommandsTest::keywordsOf(const PHAssetPtr& photo)
{
    const PHAssetPtr now = current(photo);
    // A missing photo and one whose titles cannot be fetched both give an empty set.
    return now ? PHAssetExtension::morvaneFetchKeywordTitles(*now).value_or(QSet<QString>()) : QSet<QString>();
}

std::vector<int> ViewerCommandsTest::starsOf(const AssetList& photos) const
{
    std::vector<int> stars;
    for (const PHAssetPtr& photo : photos)
        stars.push_back(starsOf(photo));
    return stars;
}

bool ViewerCommandsTest::waitUntilChangesComplete()
{
    return pumpUntil([] {
        // The task list is read anew at each check, so tasks started during the wait count too.
        // With no tasks the condition holds at once.
        for (const auto& task : PhotoLibraryTask::tasks())
            if (!task->isReady())
                return false;
        return true;
    }, 10000);
}
