#pragma once

#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QTemporaryDir>

// A library of 100,000 photos for the collection benchmarks, made once per process (kept between runs in
// MORVANE_BENCH_DATA when it is set). About a fifth are favourites, a third carry "Beach", a tenth "Family", a
// fifth a star rating, and half one of thirty other keywords.
struct CollectionBenchLibrary {
    static CollectionBenchLibrary& shared();

    static constexpr int kPhotos = 100000;
    QTemporaryDir dir;
    QString path;
    PHPhotoLibraryPtr library;

    // The whole library as the sidebar shows it.
    PHAssetCollectionPtr libraryCollection() const;

private:
    CollectionBenchLibrary();
};
