/*
 * Converts the palette store to and from the property list kept in the file. Writing puts the
 * version and the palettes into a dictionary and leaves out each optional value that is absent.
 * Reading checks the type of each value it uses and stops at the first problem, filling in the
 * error text and returning no store, so a caller gets either the whole content or nothing.
 */
#include "keywords/palettes/KeywordPaletteStore.h"

#include "platform/plist/PropertyListValues.h"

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

using namespace PropertyListValues;

// A missing key succeeds and leaves `out` absent, while a single entry that is not a string
// rejects the whole list. `out` is assigned only after the last entry has passed, so a failure
// leaves it untouched.
bool readKeywords(const QVariantMap& map, std::optional<QStringList>& out, QString* error)
{
    const auto found = map.constFind(keywordsKey);
    if (found == map.constEnd())
        return true;
    if (!isList(*found))
        return fail(error, QStringLiteral("The value of \"keywords\" is not an array."));
    QStringList keywords;
    for (const QVariant& keyword : found->toList()) {
        if (!isText(keyword))
            return fail(error, QStringLiteral("A keyword is not a string."));
        keywords.append(keyword.toString());
    }
    out = keywords;
    return true;
}

KeywordPalettePtr readPalette(const QVariant& value, QString* error)
{
    if (!isDictionary(value)) {
        fail(error, QStringLiteral("A palette is not a dictionary."));
        return nullptr;
    }
    const QVariantMap map = value.toMap();
    std::optional<QString> uuid;
    std::optional<QString> name;
    std::optional<QStringList> keywords;
    std::optional<bool> enabled;
    if (!readText(map, uuidKey, uuid, error) || !readText(map, nameKey, name, error)
        || !readKeywords(map, keywords, error))
        return nullptr;
    // Equality and hashing of palettes rest on the uuid, so a palette without one is refused,
    // whereas name, keywords and enabled may be missing.
    if (!uuid) {
        fail(error, QStringLiteral("A palette has no \"uuid\"."));
        return nullptr;
    }
    if (const auto found = map.constFind(enabledKey); found != map.constEnd()) {
        if (!isBoolean(*found)) {
            fail(error, QStringLiteral("The value of \"enabled\" is not a Boolean."));
            return nullptr;
        }
        enabled = found->toBool();
    }
    // An absent `enabled` is passed on as absent, not as the default of a new palette, so a file
    // without that key is written back without it.
    return std::make_shared<KeywordPalette>(*uuid, name, keywords, enabled);
}

} // namespace

QVariant KeywordPaletteStore::toPropertyList() const
{
    QVariantMap root;
    root.insert(versionKey, version);
    // An absent list writes no key and an empty list writes an empty array, so the two stay
    // distinct when read back.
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
    if (!isDictionary(value)) {
        fail(error, QStringLiteral("The root is not a dictionary."));
        return std::nullopt;
    }
    const QVariantMap root = value.toMap();
    KeywordPaletteStore store;
    // The version is required because the manager compares it with the bundled one to decide
    // whether to merge.
    const std::optional<qint64> version = integerValue(root.value(versionKey));
    if (!version) {
        fail(error, QStringLiteral("The file has no integer \"version\"."));
        return std::nullopt;
    }
    store.version = *version;
    if (const auto found = root.constFind(palettesKey); found != root.constEnd()) {
        if (!isList(*found)) {
            fail(error, QStringLiteral("The value of \"palettes\" is not an array."));
            return std::nullopt;
        }
        KeywordPaletteList palettes;
        for (const QVariant& entry : found->toList()) {
            // One bad palette rejects the whole file. If it were skipped, the next save would
            // write the list without it and the user would lose it.
            KeywordPalettePtr palette = readPalette(entry, error);
            if (!palette)
                return std::nullopt;
            palettes.append(palette);
        }
        store.palettes = palettes;
    }
    return store;
}
