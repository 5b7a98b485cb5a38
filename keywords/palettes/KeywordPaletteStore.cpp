#include "keywords/palettes/KeywordPaletteStore.h"

#include <QMetaType>
#include <QVariantList>
#include <QVariantMap>

namespace {

const QString palettesKey = QStringLiteral("palettes");
const QString versionKey = QStringLiteral("version");
const QString nameKey = QStringLiteral("name");
const QString uuidKey = QStringLiteral("uuid");
const QString keywordsKey = QStringLiteral("keywords");
const QString enabledKey = QStringLiteral("enabled");

bool holds(const QVariant& value, int type) { return value.userType() == type; }

bool holdsInteger(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    return false;
}

bool readOptionalString(const QVariantMap& map, const QString& key, std::optional<QString>& out, QString* error)
{
    const auto found = map.constFind(key);
    if (found == map.constEnd())
        return true;
    if (!holds(*found, QMetaType::QString))
        return fail(error, QStringLiteral("The value of \"%1\" is not a string.").arg(key));
    out = found->toString();
    return true;
}

bool readKeywords(const QVariantMap& map, std::optional<QStringList>& out, QString* error)
{
    const auto found = map.constFind(keywordsKey);
    if (found == map.constEnd())
        return true;
    if (!holds(*found, QMetaType::QVariantList))
        return fail(error, QStringLiteral("The value of \"keywords\" is not an array."));
    QStringList keywords;
    for (const QVariant& keyword : found->toList()) {
        if (!holds(keyword, QMetaType::QString))
            return fail(error, QStringLiteral("A keyword is not a string."));
        keywords.append(keyword.toString());
    }
    out = keywords;
    return true;
}

KeywordPalettePtr readPalette(const QVariant& value, QString* error)
{
    if (!holds(value, QMetaType::QVariantMap)) {
        fail(error, QStringLiteral("A palette is not a dictionary."));
        return nullptr;
    }
    const QVariantMap map = value.toMap();
    std::optional<QString> uuid;
    std::optional<QString> name;
    std::optional<QStringList> keywords;
    std::optional<bool> enabled;
    if (!readOptionalString(map, uuidKey, uuid, error) || !readOptionalString(map, nameKey, name, error)
        || !readKeywords(map, keywords, error))
        return nullptr;
    if (!uuid) {
        fail(error, QStringLiteral("A palette has no \"uuid\"."));
        return nullptr;
    }
    if (const auto found = map.constFind(enabledKey); found != map.constEnd()) {
        if (!holds(*found, QMetaType::Bool)) {
            fail(error, QStringLiteral("The value of \"enabled\" is not a Boolean."));
            return nullptr;
        }
        enabled = found->toBool();
    }
    return std::make_shared<KeywordPalette>(*uuid, name, keywords, enabled);
}

} // namespace

QVariant KeywordPaletteStore::toPropertyList() const
{
    QVariantMap root;
    root.insert(versionKey, version);
    if (palettes) {
        QVariantList list;
        for (const KeywordPalettePtr& palette : *palettes) {
            QVariantMap entry;
            entry.insert(uuidKey, palette->uuid());
            if (palette->name())
                entry.insert(nameKey, *palette->name());
            if (palette->keywords())
                entry.insert(keywordsKey, *palette->keywords());
            if (palette->enabled())
                entry.insert(enabledKey, *palette->enabled());
            list.append(entry);
        }
        root.insert(palettesKey, list);
    }
    return root;
}

std::optional<KeywordPaletteStore> KeywordPaletteStore::fromPropertyList(const QVariant& value, QString* error)
{
    if (!holds(value, QMetaType::QVariantMap)) {
        fail(error, QStringLiteral("The root is not a dictionary."));
        return std::nullopt;
    }
    const QVariantMap root = value.toMap();
    KeywordPaletteStore store;
    const auto version = root.constFind(versionKey);
    if (version == root.constEnd() || !holdsInteger(*version)) {
        fail(error, QStringLiteral("The file has no integer \"version\"."));
        return std::nullopt;
    }
    store.version = version->toLongLong();
    if (const auto found = root.constFind(palettesKey); found != root.constEnd()) {
        if (!holds(*found, QMetaType::QVariantList)) {
            fail(error, QStringLiteral("The value of \"palettes\" is not an array."));
            return std::nullopt;
        }
        KeywordPaletteList palettes;
        for (const QVariant& entry : found->toList()) {
            KeywordPalettePtr palette = readPalette(entry, error);
            if (!palette)
                return std::nullopt;
            palettes.append(palette);
        }
        store.palettes = palettes;
    }
    return store;
}
