/*
 * Gives each date kind a final class that adds just a constructor and a static tokenType() to a
 * shared base. The base decides which date is shown, and the option decides how. A token is made
 * from a name and an option, and its constructor hands the kind from tokenType() to the base.
 */
#pragma once

#include "naming/AbstractAssetToken.h"

// The ten date kinds: year, month, day and time of the photo's creation date or of the moment its context was
// made, each formatted with its option as a Unicode date pattern.

class AssetCreationYearToken final : public AssetCreationDateToken {
public:
    // The option may be absent; it is passed on to the base unchanged.
    AssetCreationYearToken(const QString& name, const std::optional<QString>& option);
    // Returns the same object on each call, so a kind can be told by its address.
    static const AssetTokenKind& tokenType();
};

class AssetCreationMonthToken final : public AssetCreationDateToken {
public:
    AssetCreationMonthToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

class AssetCreationDayToken final : public AssetCreationDateToken {
public:
    AssetCreationDayToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

class AssetCreationTimeToken final : public AssetCreationDateToken {
public:
    AssetCreationTimeToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

class AssetCreationTime24Token final : public AssetCreationDateToken {
public:
    AssetCreationTime24Token(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

// From here on the base is AssetCurrentDateToken, which makes the result depend on the context's
// time and not on the photo.
class AssetCurrentYearToken final : public AssetCurrentDateToken {
public:
    AssetCurrentYearToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

class AssetCurrentMonthToken final : public AssetCurrentDateToken {
public:
    AssetCurrentMonthToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

class AssetCurrentDayToken final : public AssetCurrentDateToken {
public:
    AssetCurrentDayToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

class AssetCurrentTimeToken final : public AssetCurrentDateToken {
public:
    AssetCurrentTimeToken(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};

class AssetCurrentTime24Token final : public AssetCurrentDateToken {
public:
    AssetCurrentTime24Token(const QString& name, const std::optional<QString>& option);
    static const AssetTokenKind& tokenType();
};
