// Stored name formats, as the name presets file holds them: whatever the file's bytes, reading gives presets or a
// reason (never a crash); presets read write and read back the same, and each one's format evaluates for a photo
// with every value and for one with none.
#include "fuzz/FuzzSupport.h"
#include "naming/AssetContext.h"
#include "naming/AssetTokenFactory.h"
#include "naming/TokenAssetRecord.h"
#include "naming/presets/NamePreset.h"
#include "platform/plist/PropertyList.h"

#include <QTimeZone>

#include <cstddef>
#include <cstdint>

namespace {

std::vector<TokenAssetPtr> photos()
{
    static const std::vector<TokenAssetPtr> photos{
        std::make_shared<TokenAssetRecord>(TokenAssetRecord::Values{
            QStringLiteral("Beach"), QStringLiteral("IMG_0001.HEIC"),
            QDateTime(QDate(2023, 3, 5), QTime(7, 5, 9), QTimeZone(QByteArrayLiteral("Europe/Berlin"))), 400, 300,
            QStringLiteral("Maker"), QStringLiteral("Model X"), QStringList{QStringLiteral("Paris"), QStringLiteral("France")}}),
        std::make_shared<TokenAssetRecord>(),
    };
    return photos;
}

QByteArray stored(const NamePresetStore& store)
{
    return PropertyList::toData(store.toPropertyList(), PropertyList::Format::Xml);
}

} // namespace

void fuzzStoredTokenFormat(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QString error;
    const std::optional<QVariant> value = PropertyList::fromData(bytes, &error);
    if (!value)
        return;
    const std::optional<NamePresetStore> store = NamePresetStore::fromPropertyList(*value, &error);
    if (!store)
        return;
    // A text XML cannot hold (a control character read from a binary list) cannot be stored; anything stored
    // reads back the same.
    const QByteArray written = stored(*store);
    if (!written.isEmpty()) {
        const std::optional<QVariant> again = PropertyList::fromData(written);
        const std::optional<NamePresetStore> reread = again ? NamePresetStore::fromPropertyList(*again) : std::nullopt;
        FuzzSupport::require(reread && stored(*reread) == written, "stored presets read back the same");
    }
    auto running = std::make_shared<RunningContext>();
    const auto& all = photos();
    for (const NamePresetPtr& preset : store->presets.value_or(NamePresetList())) {
        const NameFormat format = NamePreset::formatTokenObjects(preset->format);
        for (size_t i = 0; i < all.size(); ++i) {
            const AssetContext context(all[i], std::nullopt, qint64(i), qint64(all.size()), 1,
                                       preset->customString.value_or(QString()), running);
            AssetTokenFactory::evaluateTokens(context, format);
        }
    }
}
