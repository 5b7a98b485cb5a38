#pragma once

#include <QString>
#include <QStringList>

// Identifiers of the main window's toolbar items, and of the platform's spacing items.
namespace MainWindowToolbarIdentifiers {

inline const QString toggleSidebar = QStringLiteral("toggleSidebar");
inline const QString editKeywords = QStringLiteral("editKeywords");
inline const QString editLocations = QStringLiteral("editLocations");
inline const QString loadTrackLog = QStringLiteral("loadTrackLog");
inline const QString renameAssets = QStringLiteral("renameAssets");
inline const QString toolbarViewModeGroup = QStringLiteral("toolbarViewModeGroup");
inline const QString sortAssets = QStringLiteral("sortAssets");
inline const QString filterAssets = QStringLiteral("filterAssets");
inline const QString toggleTitlebarAccessory = QStringLiteral("toggleTitlebarAccessory");
inline const QString toggleHeader = QStringLiteral("toggleHeader");
inline const QString toggleInspector = QStringLiteral("toggleInspector");

// The platform's own items: the separator that follows the sidebar's edge, a space and a flexible space.
inline const QString sidebarTrackingSeparator = QStringLiteral("NSToolbarSidebarTrackingSeparatorItemIdentifier");
inline const QString space = QStringLiteral("NSToolbarSpaceItemIdentifier");
inline const QString flexibleSpace = QStringLiteral("NSToolbarFlexibleSpaceItemIdentifier");

} // namespace MainWindowToolbarIdentifiers
