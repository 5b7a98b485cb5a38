#pragma once

#include "platform/testing/QtPrinters.h"
#include "naming/AssetContext.h"
#include "naming/NameFormat.h"
#include "naming/TokenAssetRecord.h"

#include <QTimeZone>

#include <ostream>

// Every test of this folder runs in the zone "Europe/Berlin" and the locale "en_US", set before main.
namespace TokenFixtures {

QTimeZone zone();
QDateTime localTime(int year, int month, int day, int hour, int minute, int second);

// A photo with every value the tokens read: "Beach", "IMG_0001.HEIC", 2023-03-05 07:05:09 local time, 400 × 300,
// camera "Maker" "Model X", place names Paris, France.
std::shared_ptr<TokenAssetRecord> fullPhoto();
// A photo with none of them (0 × 0 pixels).
std::shared_ptr<TokenAssetRecord> emptyPhoto();
std::shared_ptr<TokenAssetRecord> photo(TokenAssetRecord::Values values);

AssetContext context(TokenAssetPtr asset, qint64 index = 0, qint64 counterStart = 1,
                     std::optional<QString> customString = std::nullopt, RunningContextPtr running = nullptr);

// A token made through the registry; the test fails when the name is not registered.
AssetTokenPtr token(const QString& tokenName, const std::optional<QString>& option = std::nullopt);

// Titles for a pass over the photos in order, with one running context, as the batch computes them.
QStringList titles(const NameFormat& format, const std::vector<TokenAssetPtr>& photos, qint64 counterStart = 1);

}  // namespace TokenFixtures
