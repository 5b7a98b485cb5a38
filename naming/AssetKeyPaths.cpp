/*
 * Looks up a whole key path in a fixed table of small functions and runs the one found on a
 * context. reader() does just the lookup, so its result can be kept and used for many photos,
 * while value() looks up and reads in one go. An unknown path, a null asset, an absent property
 * and an invalid creation date all end as an empty TokenValue.
 */
#include "naming/AssetKeyPaths.h"

#include "naming/AssetContext.h"
#include "naming/AssetTokenProperties.h"

#include <QHash>

namespace AssetKeyPaths {
namespace {

// Turns an absent optional into the empty TokenValue, so that formatters see a missing property as
// "no value".
template <class T>
TokenValue valueOf(const std::optional<T>& optional)
{
    if (!optional)
        return std::monostate();
    return *optional;
}

// Being no template, this overload wins for dates and also treats a present but invalid QDateTime
// as missing.
TokenValue valueOf(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return std::monostate();
    return *date;
}

using namespace AssetTokenProperties;

const QHash<QString, Reader>& readers()
{
    // The lambdas capture nothing, so they convert to plain function pointers. Those returning a
    // bare number or date need the explicit TokenValue return type, or their signature would not
    // match Reader.
    static const QHash<QString, Reader> table{
        {QStringLiteral("index"), [](const AssetContext& c) -> TokenValue { return c.index(); }},
        {QStringLiteral("count"), [](const AssetContext& c) -> TokenValue { return c.count(); }},
        {QStringLiteral("counterStart"), [](const AssetContext& c) -> TokenValue { return c.counterStart(); }},
        {QStringLiteral("counter"), [](const AssetContext& c) -> TokenValue { return c.counter(); }},
        {QStringLiteral("customString"), [](const AssetContext& c) { return valueOf(c.customString()); }},
        {QStringLiteral("currentDate"), [](const AssetContext& c) -> TokenValue { return c.currentDate(); }},
        {QStringLiteral("asset.title"),
         [](const AssetContext& c) { return c.asset() ? valueOf(c.asset()->title()) : TokenValue(); }},
        {QStringLiteral("asset.creationDate"),
         [](const AssetContext& c) { return c.asset() ? valueOf(c.asset()->creationDate()) : TokenValue(); }},
        {QStringLiteral("asset.pixelWidth"),
         [](const AssetContext& c) { return c.asset() ? TokenValue(c.asset()->pixelWidth()) : TokenValue(); }},
        {QStringLiteral("asset.pixelHeight"),
         [](const AssetContext& c) { return c.asset() ? TokenValue(c.asset()->pixelHeight()) : TokenValue(); }},
        {QStringLiteral("asset.qv_pixelCount"),
         [](const AssetContext& c) { return c.asset() ? TokenValue(qv_pixelCount(*c.asset())) : TokenValue(); }},
        {QStringLiteral("asset.qv_originalFilename"),
         [](const AssetContext& c) { return c.asset() ? valueOf(qv_originalFilename(*c.asset())) : TokenValue(); }},
        {QStringLiteral("asset.qv_filename"),
         [](const AssetContext& c) { return c.asset() ? valueOf(qv_filename(*c.asset())) : TokenValue(); }},
        {QStringLiteral("asset.qv_fileExtension"),
         [](const AssetContext& c) { return c.asset() ? valueOf(qv_fileExtension(*c.asset())) : TokenValue(); }},
        {QStringLiteral("asset.qv_titleOrFilenameNoExtension"),
         [](const AssetContext& c) {
             // The asset may be null, so each "asset." entry checks it before dereferencing.
             return c.asset() ? valueOf(qv_titleOrFilenameNoExtension(*c.asset())) : TokenValue();
         }},
        {QStringLiteral("asset.photosInfoPanelExtendedProperties.cameraMake"),
         [](const AssetContext& c) { return c.asset() ? valueOf(c.asset()->cameraMake()) : TokenValue(); }},
        {QStringLiteral("asset.photosInfoPanelExtendedProperties.cameraModel"),
         [](const AssetContext& c) { return c.asset() ? valueOf(c.asset()->cameraModel()) : TokenValue(); }},
        {QStringLiteral("asset.locationNames"),
         [](const AssetContext& c) { return c.asset() ? valueOf(c.asset()->locationNames()) : TokenValue(); }},
    };
    return table;
}

}  // namespace

// Paths match as complete, case-sensitive texts and are not walked step by step: "asset.title" is
// found, while "asset" alone gives nullptr. A new property needs its own table entry.
Reader reader(const QString& keyPath)
{
    return readers().value(keyPath, nullptr);
}

TokenValue value(const AssetContext& context, const QString& keyPath)
{
    const Reader read = reader(keyPath);
    // An unknown path and a missing value look alike here; a caller that must tell them apart can
    // test reader() for null.
    return read ? read(context) : TokenValue();
}

}  // namespace AssetKeyPaths
