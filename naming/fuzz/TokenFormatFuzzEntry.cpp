// Stored name formats: whatever the stored data, reading gives a format (empty when unreadable); a format read
// stores and reads back the same, and evaluates for a photo with every value and for one with none.
#include "fuzz/FuzzSupport.h"
#include "naming/AssetContext.h"
#include "naming/AssetTokenFactory.h"
#include "naming/StoredTokenFormat.h"
#include "naming/TokenAssetRecord.h"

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

} // namespace

void fuzzStoredTokenFormat(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QString error;
    const NameFormat format = StoredTokenFormat::format(bytes, &error);
    const QByteArray stored = StoredTokenFormat::data(format);
    FuzzSupport::require(!stored.isEmpty(), "every format read can be stored");
    FuzzSupport::require(StoredTokenFormat::data(StoredTokenFormat::format(stored)) == stored,
                         "a stored format reads back the same");
    auto running = std::make_shared<RunningContext>();
    const auto& all = photos();
    for (size_t i = 0; i < all.size(); ++i) {
        const AssetContext context(all[i], std::nullopt, qint64(i), qint64(all.size()), 1, QStringLiteral("custom"),
                                   running);
        AssetTokenFactory::evaluateTokens(context, format);
    }
}
