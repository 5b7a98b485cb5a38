/*
 * Builds photos, contexts, tokens and titles for the naming tests out of fixed values. The helpers
 * lean on one another: fullPhoto and emptyPhoto go through photo, and localTime takes its zone
 * from zone. A static initializer pins the time zone and the ICU locale of the process, and photo
 * fails the running test when setting that locale did not succeed.
 */
#include "TokenFixtures.h"

#include "naming/AssetTokenFactory.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <ctime>

namespace {

// Formatters take the zone and locale that hold when they are made, so pin both before any test runs.
const bool pinned = [] {
    // The C library and ICU keep separate default zones, so both are set. tzset has to follow
    // setenv because it reads TZ.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Berlin"));
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    return U_SUCCESS(status);
}();

}  // namespace

namespace TokenFixtures {

QTimeZone zone()
{
    return QTimeZone(QByteArrayLiteral("Europe/Berlin"));
}

QDateTime localTime(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone());
}

std::shared_ptr<TokenAssetRecord> fullPhoto()
{
    return photo({QStringLiteral("Beach"), QStringLiteral("IMG_0001.HEIC"), localTime(2023, 3, 5, 7, 5, 9), 400, 300,
                  QStringLiteral("Maker"), QStringLiteral("Model X"),
                  QStringList{QStringLiteral("Paris"), QStringLiteral("France")}});
}

std::shared_ptr<TokenAssetRecord> emptyPhoto()
{
    return photo({});
}

std::shared_ptr<TokenAssetRecord> photo(TokenAssetRecord::Values values)
{
    EXPECT_TRUE(pinned);
    return std::make_shared<TokenAssetRecord>(std::move(values));
}

AssetContext context(TokenAssetPtr asset, qint64 index, qint64 counterStart, std::optional<QString> customString,
                     RunningContextPtr running)
{
    return AssetContext(std::move(asset), std::nullopt, index, 1, counterStart, std::move(customString),
                        std::move(running));
}

AssetTokenPtr token(const QString& tokenName, const std::optional<QString>& option)
{
    auto made = AssetTokenFactory::makeToken(tokenName, option);
    // EXPECT records the failure but goes on, so an unregistered name still hands the caller a
    // null pointer.
    EXPECT_TRUE(made) << tokenName.toStdString();
    return made;
}

QStringList titles(const NameFormat& format, const std::vector<TokenAssetPtr>& photos, qint64 counterStart)
{
    auto running = std::make_shared<RunningContext>();
    QStringList result;
    for (size_t i = 0; i < photos.size(); ++i) {
        // The position in the list is the index: with the default start of 1, the third photo has
        // index 2 and counter 3.
        const AssetContext context(photos[i], std::nullopt, qint64(i), qint64(photos.size()), counterStart,
                                   std::nullopt, running);
        result.append(AssetTokenFactory::evaluateTokens(context, format));
    }
    return result;
}

}  // namespace TokenFixtures
