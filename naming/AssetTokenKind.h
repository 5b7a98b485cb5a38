#pragma once

#include "naming/AssetKeyPaths.h"
#include "naming/AssetToken.h"
#include "naming/NamingStrings.h"
#include "naming/TokenFormatter.h"

#include <QStringList>

// The class-level members of one token kind: identity, options, example, formatting and creation.
class AssetTokenKind {
public:
    using ExampleFunction = TokenValue (*)();
    using FormatterFunction = TokenFormatterPtr (*)(const std::optional<QString>& option);
    using InitFunction = AssetTokenPtr (*)(const QString& name, const std::optional<QString>& option);

    AssetTokenKind(const NamingStrings::CatalogueEntry& entry, ExampleFunction example, FormatterFunction formatter,
                   InitFunction init);
    AssetTokenKind(const AssetTokenKind&) = delete;
    AssetTokenKind& operator=(const AssetTokenKind&) = delete;

    // The kind's unqualified type name, for the registry's messages.
    QString typeName() const { return typeName_; }
    QString tokenName() const { return tokenName_; }
    QString localizedTokenName() const;
    // In menu order; empty for kinds without options.
    const QStringList& options() const { return options_; }
    // The catalogue's default, else the first option; none without options.
    std::optional<QString> defaultOption() const { return defaultOption_; }
    TokenValue example() const { return example_(); }
    // None for a kind without a formatter or for a none option.
    TokenFormatterPtr formatter(const std::optional<QString>& option) const { return formatter_(option); }
    // A new token of this kind; a none option becomes the default option.
    AssetTokenPtr init(const QString& name, const std::optional<QString>& option = std::nullopt) const;
    // Key-path kinds only.
    std::optional<QString> keyPath() const { return keyPath_; }
    AssetKeyPaths::Reader keyPathReader() const { return keyPathReader_; }
    int evaluationPriority() const { return evaluationPriority_; }

    // Enters the kind into the token registry.
    void registerType() const;

private:
    QString typeName_;
    QString tokenName_;
    const char* displayName_;
    const char* translatorComment_;
    QStringList options_;
    std::optional<QString> defaultOption_;
    std::optional<QString> keyPath_;
    AssetKeyPaths::Reader keyPathReader_ = nullptr;
    int evaluationPriority_;
    ExampleFunction example_;
    FormatterFunction formatter_;
    InitFunction init_;
};

// The init function of a token class: every kind creates its tokens this way.
template <class Token>
AssetTokenPtr makeAssetToken(const QString& name, const std::optional<QString>& option)
{
    return std::make_shared<Token>(name, option);
}

inline TokenFormatterPtr noFormatter(const std::optional<QString>&)
{
    return nullptr;
}
