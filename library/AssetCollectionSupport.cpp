/*
 * Hands out the photo library and fetch options, taking a library set for testing first and asking
 * PhotoLibraryManager otherwise. That override is one process-wide pointer behind a mutex, read
 * afresh on each call, so setting it affects later calls but not a library already handed out.
 */
#include "library/AssetCollectionSupport.h"

#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"

#include "platform/services/OperatingSystemVersion.h"

#include <mutex>

namespace AssetCollectionSupport {

namespace {

std::mutex& testingMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Returned by reference, so testingMutex() must be held while the pointer is read or set.
PHPhotoLibraryPtr& testingLibrary()
{
    static PHPhotoLibraryPtr library;
    return library;
}

PHPhotoLibraryPtr libraryForTesting()
{
    std::lock_guard lock(testingMutex());
    return testingLibrary();
}

} // namespace

PHPhotoLibraryPtr photoLibrary()
{
    if (auto library = libraryForTesting())
        return library;
    return PhotoLibraryManager::photoLibrary();
}

PHPhotoLibraryPtr openedPhotoLibrary()
{
    if (auto library = libraryForTesting())
        return library;
    return PhotoLibraryManager::openedPhotoLibrary();
}

PHFetchOptions makeFetchOptions()
{
    // With an override set, the options must be bound to it too, or fetches would read another
    // library than the one photoLibrary() returns.
    if (auto library = libraryForTesting())
        return PHFetchOptions(library);
    return PhotoLibraryManager::makeFetchOptions();
}

int systemMajorVersion() { return OperatingSystemVersion::current().majorVersion; }

std::optional<QString> starRatingKeywordTitle(int rating)
{
    const auto& titles = PHAssetExtension::starRatingKeywordTitles();
    const auto found = titles.find(rating);
    if (found == titles.end())
        return std::nullopt;
    return found.value();
}

QStringList starRatingKeywordTitles() { return PHAssetExtension::starRatingKeywordTitles().values(); }

void setLibraryForTesting(const PHPhotoLibraryPtr& library)
{
    std::lock_guard lock(testingMutex());
    testingLibrary() = library;
}

} // namespace AssetCollectionSupport
