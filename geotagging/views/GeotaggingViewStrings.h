#pragma once

#include <QCoreApplication>
#include <QString>

// The visible texts of the location pane and the place search, written once.
namespace GeotaggingViewStrings {

inline QString tr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("GeotaggingViews", text, comment);
}

inline QString geocodeButton() { return tr("Set Location", "Location pane: button giving the selected photos the target's location"); }
inline QString centerButton() { return tr("Show Selection", "Location pane: button centring the map on the selected photos"); }
inline QString standardMap() { return tr("Map", "Location pane: map type segment"); }
inline QString satelliteMap() { return tr("Satellite", "Location pane: map type segment"); }
inline QString zoomOut() { return QStringLiteral("−"); }
inline QString zoomIn() { return QStringLiteral("+"); }
inline QString searchPlaceholder() { return tr("Search Places", "Location pane: search field placeholder"); }
inline QString showTarget() { return tr("Show Target", "Location pane: button showing the target pin"); }
inline QString hideTarget() { return tr("Hide Target", "Location pane: button hiding the target pin"); }
// The keys of the two buttons' shortcuts, as their tool tips name them.
inline QString centerShortcut() { return QStringLiteral("Ctrl+Shift+Up"); }
inline QString geocodeShortcut() { return QStringLiteral("Ctrl+Alt+Return"); }
inline QString mapFailedToLoad() { return QStringLiteral("Map failed to load. Error: "); }

} // namespace GeotaggingViewStrings
