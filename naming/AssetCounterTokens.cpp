/*
 * Turns a photo's context into a number and formats it with the option as a number pattern.
 * AssetCounterToken leaves the reading to its key path base, while the other two work out the
 * number in stringForContext. Those two look up a map under storageKey() in the running context,
 * hand out the stored number and store the next one. The numbers therefore follow the order in
 * which photos are evaluated, and evaluating a photo twice uses up two numbers.
 */
#include "naming/AssetCounterTokens.h"

#include "naming/AssetContext.h"
#include "naming/AssetTokenKind.h"
#include "naming/DateTokenFormatter.h"
#include "naming/NumberPatternFormatter.h"

#include <limits>

namespace {

TokenValue counterExample()
{
    return qint64(NamingStrings::counterExample);
}

// A counter start typed near the limit holds at the largest value instead of wrapping.
qint64 nextNumber(qint64 number)
{
    return number == std::numeric_limits<qint64>::max() ? number : number + 1;
}

// The token's counters in the running context, or a scratch map when there is none; an entry of another type counts
// as absent and is replaced.
template <class Counters>
Counters& runningCounters(const AssetContext& context, const QString& storageKey, Counters& scratch)
{
    // With no running context the caller's empty local map is used, so each photo gets the counter
    // start and nothing is remembered.
    if (!context.runningContext())
        return scratch;
    std::any& entry = (*context.runningContext())[storageKey];
    // The pointer form of any_cast gives null for an empty or differently typed entry instead of
    // throwing. DayCounters and UniqueCounters are the same type, so this check cannot tell them
    // apart; only different storage keys do.
    if (auto* counters = std::any_cast<Counters>(&entry))
        return *counters;
    entry = Counters();
    return *std::any_cast<Counters>(&entry);
}

}  // namespace

AssetCounterToken::AssetCounterToken(const QString& name, const std::optional<QString>& option)
    : AbstractAssetKeyPathToken(tokenType(), NamingStrings::counter.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetCounterToken::tokenType()
{
    static const AssetTokenKind kind(NamingStrings::counter, counterExample, numberFormatter,
                                     makeAssetToken<AssetCounterToken>);
    return kind;
}

TokenFormatterPtr AssetCounterToken::numberFormatter(const std::optional<QString>& option)
{
    // One cache serves all calls for this kind. Without an option no pattern exists, so the result
    // is null.
    static NumberPatternFormatterCache cache;
    return option ? cache.formatter(*option) : nullptr;
}

AssetCreationDateCounterCounter::AssetCreationDateCounterCounter(const QString& name,
                                                                 const std::optional<QString>& option)
    : AbstractAssetToken(tokenType(), NamingStrings::creationDateCounter.evaluationPriority, name, option)
{
}

// Defined here because the header only forward-declares DateTokenFormatter, and unique_ptr needs
// the complete type to delete it.
AssetCreationDateCounterCounter::~AssetCreationDateCounterCounter() = default;

const AssetTokenKind& AssetCreationDateCounterCounter::tokenType()
{
    static const AssetTokenKind kind(NamingStrings::creationDateCounter, counterExample, numberFormatter,
                                     makeAssetToken<AssetCreationDateCounterCounter>);
    return kind;
}

TokenFormatterPtr AssetCreationDateCounterCounter::numberFormatter(const std::optional<QString>& option)
{
    static NumberPatternFormatterCache cache;
    return option ? cache.formatter(*option) : nullptr;
}

// With a counter start of 5, two photos of 2024-03-01 and then one of 2024-03-02 get 5, 6 and 5:
// the second day has no entry yet and begins again at the start.
std::optional<QString> AssetCreationDateCounterCounter::stringForContext(const AssetContext& context,
                                                                         RunningValues&)
{
    QString day;
    const auto date = context.asset() ? context.asset()->creationDate() : std::nullopt;
    if (date && date->isValid()) {
        if (!dateFormatter_)
            dateFormatter_ = std::make_unique<DateTokenFormatter>(QString::fromLatin1(NamingStrings::dayPattern));
        // A date that the formatter gives no text for is counted with the undated photos.
        day = dateFormatter_->string(*date).value_or(QString());
    }
    DayCounters scratch;
    DayCounters& counters = runningCounters(context, storageKey(), scratch);
    // The counter start matters only for a day without an entry; after that the stored number
    // decides.
    const qint64 number = counters.value(day, context.counterStart());
    counters.insert(day, nextNumber(number));
    return stringForValue(number);
}

AssetUniqueCounter::AssetUniqueCounter(const QString& name, const std::optional<QString>& option)
    : AbstractAssetToken(tokenType(), NamingStrings::uniqueCounter.evaluationPriority, name, option)
{
}

const AssetTokenKind& AssetUniqueCounter::tokenType()
{
    static const AssetTokenKind kind(NamingStrings::uniqueCounter, counterExample, numberFormatter,
                                     makeAssetToken<AssetUniqueCounter>);
    return kind;
}

TokenFormatterPtr AssetUniqueCounter::numberFormatter(const std::optional<QString>& option)
{
    static NumberPatternFormatterCache cache;
    return option ? cache.formatter(*option) : nullptr;
}

// Only the texts already in runningValues at the time of the call take part, so a part evaluated
// later cannot set two photos apart.
std::optional<QString> AssetUniqueCounter::stringForContext(const AssetContext& context,
                                                            RunningValues& runningValues)
{
    UniqueCounters scratch;
    UniqueCounters& counters = runningCounters(context, storageKey(), scratch);
    // The key is a copy of the content, so later changes to the running values do not reach it.
    const QString key = contentKey(runningValues);
    auto it = counters.find(key);
    if (it == counters.end())
        it = counters.insert(key, context.counterStart());
    const qint64 number = it.value();
    // Writing through the iterator updates the stored map, while the number already read is the
    // one shown.
    it.value() = nextNumber(number);
    return stringForValue(number);
}

QString AssetUniqueCounter::contentKey(const RunningValues& runningValues)
{
    // Each text is preceded by its length, so no two different contents flatten to the same text.
    QString key;
    // For example, name "a" with text "bc" gives "1:a2:bc", and name "ab" with text "c" gives
    // "2:ab1:c"; without the lengths both would be "abc".
    for (const auto& [name, text] : runningValues) {
        key += QString::number(name.size()) + QLatin1Char(':') + name;
        key += QString::number(text.size()) + QLatin1Char(':') + text;
    }
    return key;
}
