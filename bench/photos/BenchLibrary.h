#pragma once

#include "platform/photos/PHPhotoLibrary.h"

#include <QStringList>
#include <QTemporaryDir>

// A library of 100,000 photos for the benchmarks (or of 1,000,000), made once per process, kept between programs
// in MORVANE_BENCH_DATA when it is set (`./morvane bench` sets it to a folder of its run). Rows share a few
// generated image files.
struct BenchLibrary {
    static BenchLibrary& shared();
    static BenchLibrary& ofSize(int photos); // 100,000 or 1,000,000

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
