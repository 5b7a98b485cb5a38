/*
 * Converts the three selected tab indexes to a JSON object and back, accepting only a complete
 * set.
 */
#include "viewer/ViewerState.h"

namespace {

// These names are part of the stored format; after a rename, states saved earlier no longer
// decode.
const QString mainKey = QStringLiteral("mainTabViewSelectedItem");
const QString masterKey = QStringLiteral("masterTabViewSelectedItem");
const QString detailKey = QStringLiteral("detailTabViewSelectedItem");

} // namespace

std::optional<QJsonValue> JsonCoding<ViewerState>::encode(const ViewerState& state)
{
    return QJsonObject{{mainKey, state.mainTabViewSelectedItem},
                       {masterKey, state.masterTabViewSelectedItem},
                       {detailKey, state.detailTabViewSelectedItem}};
}

std::optional<ViewerState> JsonCoding<ViewerState>::decode(const QJsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    // A missing key gives an undefined value, which decodes to none just as 1.5 or "1" does, and
    // one such entry rejects the whole state.
    const auto main = JsonCoding<int>::decode(object.value(mainKey));
    const auto master = JsonCoding<int>::decode(object.value(masterKey));
    const auto detail = JsonCoding<int>::decode(object.value(detailKey));
    if (!main || !master || !detail)
        return std::nullopt;
    return ViewerState{*main, *master, *detail};
}
