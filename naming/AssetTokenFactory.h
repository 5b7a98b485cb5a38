#pragma once

#include "naming/NameFormat.h"

#include <QHash>

class AssetContext;
class AssetTokenKind;

// Knows every token kind by its identifier and turns a name format into the text for one photo.
class AssetTokenFactory {
public:
    AssetTokenFactory() = delete;

    // The registry; the first read in the process fills it.
    static const QHash<QString, const AssetTokenKind*>& tokenTypes();
    // The kind registered under a name, or nullptr.
    static const AssetTokenKind* tokenType(const QString& tokenName);
    // A new token of the kind registered under the name, or nullptr when none is.
    static AssetTokenPtr makeToken(const QString& tokenName, const std::optional<QString>& option = std::nullopt);

    // Stores a kind under its tokenName (replacing an earlier one); a kind without a tokenName or a display name is
    // left out with a line on standard output.
    static void registerTokenType(const AssetTokenKind& kind);
    // Registers every kind of the catalogue; runs once per process, on the first read of the registry.
    static void registerTokenClasses();

    // Literals first, then tokens by priority (stable), so running counters see every other text; the texts are
    // then joined in format order.
    static QString evaluateTokens(const AssetContext& context, const NameFormat& format);
};
