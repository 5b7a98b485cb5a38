#pragma once

#include "viewer/UserDefaultsCoding.h"

// Which presentation a collection was left in: the selected tabs of the viewer's three tab levels.
struct ViewerState {
    int mainTabViewSelectedItem = 0;   // 0 master, 1 detail
    int masterTabViewSelectedItem = 0; // 0 grid, 1 list
    int detailTabViewSelectedItem = 0; // 0 single photo, 1 compare

    friend bool operator==(const ViewerState&, const ViewerState&) = default;
};

// A JSON object with the three field names as members; decoding needs all three as whole numbers and ignores
// other members.
template <> struct JsonCoding<ViewerState> {
    static std::optional<QJsonValue> encode(const ViewerState& state);
    static std::optional<ViewerState> decode(const QJsonValue& json);
};
