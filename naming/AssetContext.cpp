/*
 * Fills one photo's context from the constructor arguments, plus two values worked out here: the
 * counter, added without wrapping, and the current UTC time.
 */
#include "naming/AssetContext.h"

#include <limits>

namespace {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // Overflow needs both operands to share a sign, so the sign of b alone tells which limit was
    // passed.
    return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

}  // namespace

AssetContext::AssetContext(TokenAssetPtr asset, std::optional<QVariantMap> metadata, qint64 index, qint64 count,
                           qint64 counterStart, std::optional<QString> customString,
                           RunningContextPtr runningContext)
    : asset_(std::move(asset))
    , metadata_(std::move(metadata))
    , index_(index)
    , count_(count)
    , counterStart_(counterStart)
    , counter_(saturatingAdd(index, counterStart))
    , customString_(std::move(customString))
    , currentDate_(QDateTime::currentDateTimeUtc())
    , runningContext_(std::move(runningContext))
{
}
