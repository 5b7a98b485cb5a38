#pragma once

#include "platform/photos/PHPhotoLibrary.h"

#include <QStringList>
#include <QTemporaryDir>

// A library of 100,000 photos (or of another size) for the benchmarks, made once per process and size. Rows share
// a few generated image files.
struct BenchLibrary {
    static BenchLibrary& shared();
    static BenchLibrary& withPhotos(int photos);

    static constexpr int kPhotos = 100000;
    static constexpr int kMillion = 1000000;

    QTemporaryDir dir;
    QString path;
    QStringList imageFiles;
    int photoCount = 0;

    // One keyword in about a third of the photos, and one in about a tenth.
    static constexpr const char* kCommonKeyword = "Beach";
    static constexpr const char* kRareKeyword = "Family";

private:
    explicit BenchLibrary(int photos);
};
