/*
 * Maps token names to their kinds and evaluates a name format for one photo. The first lookup
 * registers the catalogue's kinds exactly once; lookups and token creation then read that shared
 * map. Evaluation makes two passes over the same format: the first computes the texts in priority
 * order and stores them in a map local to the call, the second joins the stored texts in format
 * order. A token evaluated late can therefore use texts that stand after it in the name.
 */
#include "naming/AssetTokenFactory.h"

#include "naming/AssetCounterTokens.h"
#include "naming/AssetDateTokens.h"
#include "naming/AssetFileTokens.h"
#include "naming/AssetPixelTokens.h"
#include "naming/AssetTextTokens.h"
#include "naming/AssetTokenKind.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

struct Registry {
    std::mutex lock;
    QHash<QString, const AssetTokenKind*> kinds;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::once_flag& registrationFlag()
{
    static std::once_flag flag;
    return flag;
}

void printLine(const char* prefix, const QString& typeName)
{
    // The flush makes the line appear at once even when standard output is buffered.
    std::printf("%s%s\n", prefix, typeName.toUtf8().constData());
    std::fflush(stdout);
}

}  // namespace

const QHash<QString, const AssetTokenKind*>& AssetTokenFactory::tokenTypes()
{
    // registerTokenClasses reaches registerTokenType through each kind. That path has to use
    // registry() directly, because calling tokenTypes() from inside it would enter the same
    // call_once again.
    std::call_once(registrationFlag(), registerTokenClasses);
    return registry().kinds;
}

const AssetTokenKind* AssetTokenFactory::tokenType(const QString& tokenName)
{
    return tokenTypes().value(tokenName, nullptr);
}

AssetTokenPtr AssetTokenFactory::makeToken(const QString& tokenName, const std::optional<QString>& option)
{
    const AssetTokenKind* kind = tokenType(tokenName);
    return kind ? kind->init(tokenName, option) : nullptr;
}

void AssetTokenFactory::registerTokenType(const AssetTokenKind& kind)
{
    if (kind.tokenName().isEmpty()) {
        printLine(NamingStrings::missingTokenName, kind.typeName());
        return;
    }
    if (kind.localizedTokenName().isEmpty()) {
        printLine(NamingStrings::missingLocalizedTokenName, kind.typeName());
        return;
    }
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    // Only the address is stored, so a kind must stay alive for as long as the registry is used.
    r.kinds.insert(kind.tokenName(), &kind);
}

void AssetTokenFactory::registerTokenClasses()
{
    for (const AssetTokenKind* kind : {
             &AssetTitleToken::tokenType(),
             &AssetTitleFilenameToken::tokenType(),
             &AssertFilenameToken::tokenType(),
             &AssetFileExtensionToken::tokenType(),
             &AssetCounterToken::tokenType(),
             &AssetCreationYearToken::tokenType(),
             &AssetCreationMonthToken::tokenType(),
             &AssetCreationDayToken::tokenType(),
             &AssetCreationTimeToken::tokenType(),
             &AssetCreationTime24Token::tokenType(),
             &AssetCreationDateCounterCounter::tokenType(),
             &AssetCurrentYearToken::tokenType(),
             &AssetCurrentMonthToken::tokenType(),
             &AssetCurrentDayToken::tokenType(),
             &AssetCurrentTimeToken::tokenType(),
             &AssetCurrentTime24Token::tokenType(),
             &AssetCameraMakeToken::tokenType(),
             &AssetCameraModelToken::tokenType(),
             &AssetPixelWidthToken::tokenType(),
             &AssetPixelHeightToken::tokenType(),
             &AssetPixelCountToken::tokenType(),
             &AssetCustomStringToken::tokenType(),
             &AssetLocationToken::tokenType(),
             &AssetUniqueCounter::tokenType(),
         })
        kind->registerType();
}

QString AssetTokenFactory::evaluateTokens(const AssetContext& context, const NameFormat& format)
{
    if (format.empty())
        return QString();

    // Sort positions rather than copying the elements; the format itself stays as it is.
    std::vector<size_t> order(format.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Take a format of a counter with priority 100, the literal "-" and a title with priority 1:
    // the positions sort to 1, 2, 0. Equal priorities keep their format order, and a null token
    // counts as 0.
    std::stable_sort(order.begin(), order.end(), [&format](size_t a, size_t b) {
        const auto* textA = std::get_if<QString>(&format[a]);
        const auto* textB = std::get_if<QString>(&format[b]);
        // The order among literals does not affect the result, since each is stored under its own
        // text.
        if (textA && textB)
            return *textA < *textB;
        if (textA || textB)
            return textA != nullptr;
        const auto& tokenA = std::get<AssetTokenPtr>(format[a]);
        const auto& tokenB = std::get<AssetTokenPtr>(format[b]);
        const int priorityA = tokenA ? tokenA->evaluationPriority() : 0;
        const int priorityB = tokenB ? tokenB->evaluationPriority() : 0;
        return priorityA < priorityB;
    });

    RunningValues runningValues;
    for (size_t index : order) {
        if (const auto* text = std::get_if<QString>(&format[index])) {
            // A literal that occurs twice shares one entry, which the joining pass reads once per
            // occurrence.
            runningValues.insert_or_assign(*text, *text);
            continue;
        }
        const auto& token = std::get<AssetTokenPtr>(format[index]);
        if (!token)
            continue;
        if (auto text = token->stringForContext(context, runningValues))
            runningValues.insert_or_assign(token->storageKey(), std::move(*text));
    }

    QString title;
    for (const auto& element : format) {
        auto it = runningValues.end();
        if (const auto* text = std::get_if<QString>(&element))
            it = runningValues.find(*text);
        else if (const auto& token = std::get<AssetTokenPtr>(element))
            it = runningValues.find(token->storageKey());
        // An element without a stored text adds nothing, not even a placeholder.
        if (it != runningValues.end())
            title += it->second;
    }
    return title;
}
