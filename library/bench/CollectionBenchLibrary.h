#pragma once

#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QTemporaryDir>

// A library of 100,000 (or 1,000,000) photos for the collection benchmarks, made once per process (kept between
// runs in MORVANE_BENCH_DATA when it is set; `./morvane bench` sets it to a folder of its run). About a fifth are
// favourites, a third carry "Beach", a tenth "Family", a fifth a star rating, and half one of thirty other keywords.
struct CollectionBenchLibrary {
    // The 100,000-photo library, the one the collections read (see use()).
    static CollectionBenchLibrary& shared();
    // The library of `photos` photos (100,000 or 1,000,000), without making it the one the collections read.
    static CollectionBenchLibrary& ofSize(int photos);

    static constexpr int kPhotos = 100000;
    static constexpr int kMillion = 1000000;
    QTemporaryDir dir;
    QString path;
    PHPhotoLibraryPtr library;
    int photoCount = 0;

    // The collections read this library from now on.
    void use() const;
    // The whole library as the sidebar shows it.
    PHAssetCollectionPtr libraryCollection() const;

private:
    explicit CollectionBenchLibrary(int photos);
};
