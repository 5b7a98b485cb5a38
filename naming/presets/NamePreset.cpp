/*
 * Converts name presets between the piece records they hold, the token objects used for
 * evaluation, the token-field form and the stored property list. Writing nests downwards from
 * store to preset to piece and leaves out absent fields. Reading follows the same path and gives
 * up at the first error, so a caller gets a complete store or none. Conversion to token objects is
 * lenient instead: it skips pieces it cannot use.
 */
#include "naming/presets/NamePreset.h"

#include "naming/AssetTokenFactory.h"
#include "naming/AssetTokenKind.h"
#include "naming/NamingStrings.h"
#include "naming/TextTokenFormatTransformer.h"

#include "platform/plist/PropertyListValues.h"

#include <QUuid>


namespace {

// Keys of the stored form. Data already written under a key is no longer found if that key
// changes.
const QString kName = QStringLiteral("name");
const QString kOption = QStringLiteral("option");
const QString kValue = QStringLiteral("value");
const QString kUuid = QStringLiteral("uuid");
const QString kCustomString = QStringLiteral("customString");
const QString kFormat = QStringLiteral("format");
const QString kCounterStart = QStringLiteral("counterStart");
const QString kPresets = QStringLiteral("presets");
const QString kVersion = QStringLiteral("version");

using namespace PropertyListValues;

// An absent field writes no key, while an empty text is written as such, so the two are stored
// differently.
void putText(QVariantMap& map, const QString& key, const std::optional<QString>& field)
{
    if (field)
        map.insert(key, *field);
}

} // namespace

QVariantMap NamePresetFormat::toPropertyList() const
{
    QVariantMap map;
    putText(map, kName, name);
    putText(map, kOption, option);
    putText(map, kValue, value);
    return map;
}

std::optional<NamePresetFormat> NamePresetFormat::fromPropertyList(const QVariant& value, QString* error)
{
    if (!isDictionary(value)) {
        fail(error, QStringLiteral("a format piece is not a dictionary"));
        return std::nullopt;
    }
    const QVariantMap map = value.toMap();
    NamePresetFormat piece;
    // The chain stops at the first field that fails; the later ones are not read and the piece is
    // discarded.
    if (!readText(map, kName, piece.name, error) || !readText(map, kOption, piece.option, error)
        || !readText(map, kValue, piece.value, error))
        return std::nullopt;
    return piece;
}

QString NamePresetFormat::pasteboardType()
{
    return QString::fromLatin1(NamingStrings::presetFormatPasteboardType);
}

// A value that is not a text rejects the dictionary, even under a key that pieces do not use. Each
// failure gives an empty piece without a message, so a caller cannot tell it from an empty
// dictionary.
NamePresetFormat NamePresetFormat::fromPasteboard(const QString& type, const QVariant& propertyList)
{
    if (type != pasteboardType() || !isDictionary(propertyList))
        return {};
    const QVariantMap map = propertyList.toMap();
    for (const QVariant& value : map)
        if (!isText(value))
            return {};
    return fromPropertyList(map).value_or(NamePresetFormat());
}

// QUuid writes lower-case digits, hence the conversion to upper case.
NamePreset::NamePreset() : NamePreset(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) { }

NamePreset::NamePreset(QString uuid) : m_uuid(std::move(uuid)) { }

// Makes a duplicate with an identity of its own: the default constructor draws a new uuid and the
// other fields are assigned one by one. A field added to the class must be added here too, or
// duplicates lose it.
std::shared_ptr<NamePreset> NamePreset::copy() const
{
    auto preset = std::make_shared<NamePreset>();
    preset->name = name;
    preset->customString = customString;
    preset->format = format;
    preset->counterStart = counterStart;
    return preset;
}

std::shared_ptr<NamePreset> NamePreset::clone() const
{
    // Uses the copy constructor, so no new uuid is drawn as in copy().
    auto preset = std::make_shared<NamePreset>(*this);
    return preset;
}

// The detour through token objects drops pieces whose kind is not registered. Handing the result
// back to setFormatTokens() would therefore remove them from the preset.
QVariantList NamePreset::formatTokens() const
{
    return TextTokenFormatTransformer::tokenFieldForm(formatTokenObjects(format));
}

// Replaces the whole format. An empty list leaves an empty format rather than an absent one, so an
// empty array is stored afterwards.
void NamePreset::setFormatTokens(const QVariantList& tokenFieldForm)
{
    format = formatRecords(TextTokenFormatTransformer::modelForm(tokenFieldForm));
}

// Gives one piece per object, in order. An object that is neither text, dictionary nor token still
// adds an empty piece, which formatTokenObjects() later skips.
NamePresetFormats NamePreset::formatRecords(const std::optional<QVariantList>& objects)
{
    NamePresetFormats pieces;
    if (!objects)
        return pieces;
    pieces.reserve(size_t(objects->size()));
    for (const QVariant& object : *objects) {
        NamePresetFormat piece;
        if (isText(object)) {
            piece.value = object.toString();
        } else if (isDictionary(object)) {
            const QVariantMap map = object.toMap();
            const QVariant token = map.value(QString::fromLatin1(NamingStrings::tokenKey));
            const QVariant option = map.value(QString::fromLatin1(NamingStrings::optionKey));
            if (isText(token))
                piece.name = token.toString();
            // An option that is not a text is ignored without giving up the token's name.
            if (isText(option))
                piece.option = option.toString();
        } else if (object.userType() == qMetaTypeId<AssetTokenPtr>()) {
            if (const AssetTokenPtr token = object.value<AssetTokenPtr>()) {
                piece.name = token->name();
                piece.option = token->option();
            }
        }
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

NamePresetFormats NamePreset::formatRecords(const NameFormat& format)
{
    return formatRecords(NameFormats::toVariantList(format));
}

NameFormat NamePreset::formatTokenObjects(const std::optional<NamePresetFormats>& pieces)
{
    NameFormat format;
    if (!pieces)
        return format;
    for (const NamePresetFormat& piece : *pieces) {
        // The value wins over the name: a piece with both becomes literal text. An empty value
        // still counts and adds an empty text.
        if (piece.value) {
            format.emplace_back(*piece.value);
        } else if (piece.name) {
            // A name without a registered kind adds no token, but its piece stays in the preset
            // and is stored again unchanged.
            if (const AssetTokenKind* kind = AssetTokenFactory::tokenType(*piece.name))
                format.emplace_back(kind->init(*piece.name, piece.option));
        }
    }
    return format;
}

QVariantMap NamePreset::toPropertyList() const
{
    QVariantMap map{{kUuid, m_uuid}};
    putText(map, kName, name);
    putText(map, kCustomString, customString);
    // An absent format writes no key and an empty one writes an empty array; fromPropertyList()
    // restores the same difference.
    if (format) {
        QVariantList pieces;
        for (const NamePresetFormat& piece : *format)
            pieces.append(piece.toPropertyList());
        map.insert(kFormat, pieces);
    }
    if (counterStart)
        map.insert(kCounterStart, *counterStart);
    return map;
}

std::shared_ptr<NamePreset> NamePreset::fromPropertyList(const QVariant& value, QString* error)
{
    if (!isDictionary(value)) {
        fail(error, QStringLiteral("a preset is not a dictionary"));
        return nullptr;
    }
    const QVariantMap map = value.toMap();
    // A missing key gives an invalid variant, so one check covers a missing uuid and one of the
    // wrong type.
    const QVariant uuid = map.value(kUuid);
    if (!isText(uuid)) {
        fail(error, QStringLiteral("a preset has no \"uuid\""));
        return nullptr;
    }
    auto preset = std::make_shared<NamePreset>(uuid.toString());
    if (!readText(map, kName, preset->name, error) || !readText(map, kCustomString, preset->customString, error))
        return nullptr;
    if (map.contains(kFormat)) {
        const QVariant pieces = map.value(kFormat);
        if (!isList(pieces)) {
            fail(error, QStringLiteral("\"format\" is not an array"));
            return nullptr;
        }
        NamePresetFormats format;
        for (const QVariant& element : pieces.toList()) {
            std::optional<NamePresetFormat> piece = NamePresetFormat::fromPropertyList(element, error);
            // One unreadable piece rejects the preset, since leaving it out would change the names
            // the format makes.
            if (!piece)
                return nullptr;
            format.push_back(std::move(*piece));
        }
        preset->format = std::move(format);
    }
    // A missing start is allowed and stays absent; one that is present but not an integer is an
    // error.
    if (map.contains(kCounterStart)) {
        preset->counterStart = integerValue(map.value(kCounterStart));
        if (!preset->counterStart) {
            fail(error, QStringLiteral("\"counterStart\" is not an integer"));
            return nullptr;
        }
    }
    return preset;
}

QVariantMap NamePresetStore::toPropertyList() const
{
    QVariantMap map{{kVersion, version}};
    if (presets) {
        QVariantList list;
        for (const NamePresetPtr& preset : *presets)
            list.append(preset->toPropertyList());
        map.insert(kPresets, list);
    }
    return map;
}

std::optional<NamePresetStore> NamePresetStore::fromPropertyList(const QVariant& value, QString* error)
{
    if (!isDictionary(value)) {
        fail(error, QStringLiteral("the root is not a dictionary"));
        return std::nullopt;
    }
    const QVariantMap map = value.toMap();
    NamePresetStore store;
    // The version is required, unlike the presets. Any integer is accepted and toPropertyList()
    // writes the same number back.
    const std::optional<qint64> version = integerValue(map.value(kVersion));
    if (!version) {
        fail(error, QStringLiteral("\"version\" is missing or not an integer"));
        return std::nullopt;
    }
    store.version = *version;
    if (map.contains(kPresets)) {
        const QVariant list = map.value(kPresets);
        if (!isList(list)) {
            fail(error, QStringLiteral("\"presets\" is not an array"));
            return std::nullopt;
        }
        NamePresetList presets;
        for (const QVariant& element : list.toList()) {
            NamePresetPtr preset = NamePreset::fromPropertyList(element, error);
            // One bad preset rejects the whole store rather than giving a shortened list, which
            // the next save would make permanent.
            if (!preset)
                return std::nullopt;
            presets.append(std::move(preset));
        }
        store.presets = std::move(presets);
    }
    return store;
}
