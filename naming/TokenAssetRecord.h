/*
 * Answers the token questions from a struct filled in beforehand, so formats can be evaluated
 * without a photo library. The values are set at construction and can only be read afterwards.
 */
#pragma once

#include "naming/TokenAsset.h"

// A photo's token metadata held as plain values (previews, tests, benchmarks).
class TokenAssetRecord final : public TokenAsset {
public:
    // An aggregate, so it can also be filled by position. Reordering the fields would then put
    // values in the wrong place, without a compile error where neighbours share a type, as title
    // and originalFilename do.
    struct Values {
        std::optional<QString> title;
        std::optional<QString> originalFilename;
        std::optional<QDateTime> creationDate;
        qint64 pixelWidth = 0;
        qint64 pixelHeight = 0;
        std::optional<QString> cameraMake;
        std::optional<QString> cameraModel;
        std::optional<QStringList> locationNames;
    };

    // A photo without metadata: both sizes are 0 and the rest is none.
    TokenAssetRecord() = default;
    explicit TokenAssetRecord(Values values) : values_(std::move(values)) {}

    const Values& values() const { return values_; }

    std::optional<QString> title() const override { return values_.title; }
    std::optional<QString> originalFilename() const override { return values_.originalFilename; }
    std::optional<QDateTime> creationDate() const override { return values_.creationDate; }
    qint64 pixelWidth() const override { return values_.pixelWidth; }
    qint64 pixelHeight() const override { return values_.pixelHeight; }
    std::optional<QString> cameraMake() const override { return values_.cameraMake; }
    std::optional<QString> cameraModel() const override { return values_.cameraModel; }
    std::optional<QStringList> locationNames() const override { return values_.locationNames; }

private:
    Values values_;
};
