/*
 * Shows one of two fixed explanations beside the button that asked. Both go through showPopover,
 * which closes the popover it still holds before making the next, so m_popover stands for the
 * single open one.
 */
#include "itemviews/inspector/InspectorPopovers.h"

#include "ui/controls/Popover.h"

#include <QCoreApplication>
#include <QLabel>

namespace {

QString sharedAlbumText()
{
    // The context and the comment string are part of the key under which Qt looks up the
    // translation, so changing either loses it.
    return QCoreApplication::translate(
        "InspectorViewController",
        "These photos belong to a shared album. Titles, keywords, favorites and ratings of photos in shared albums "
        "cannot be changed here.",
        "Inspector shared album popover text");
}

QString locationDataText()
{
    return QCoreApplication::translate(
        "InspectorViewController",
        "Photos has not computed the place names of some of these photos yet. Click Update Place Names to ask "
        "Photos to compute them again; they show here once Photos has recorded them.",
        "Inspector location data popover text");
}

} // namespace

QWidget* InspectorPopovers::popover() const
{
    return m_popover;
}

void InspectorPopovers::closePopover()
{
    // The guarded pointer is already null if the popover was destroyed elsewhere; clearing it
    // below makes popover() report none right after closing.
    if (m_popover)
        m_popover->close();
    m_popover = nullptr;
}

void InspectorPopovers::showPopover(QObject* sender, const QString& text, const QString& objectName)
{
    auto* anchor = qobject_cast<QWidget*>(sender);
    // A sender that is not a widget leaves an open popover as it is.
    if (!anchor)
        return;
    closePopover();
    auto* content = new QLabel(text);
    content->setObjectName(objectName);
    content->setWordWrap(true);
    content->setFixedWidth(260);
    m_popover = new Popover(content, anchor, Popover::Edge::Right);
    m_popover->show();
}

void InspectorPopovers::showSharedAlbumPopover(QObject* sender)
{
    showPopover(sender, sharedAlbumText(), QStringLiteral("sharedAlbumPopoverView"));
}

void InspectorPopovers::showLocationDataPopover(QObject* sender)
{
    showPopover(sender, locationDataText(), QStringLiteral("locationDataPopoverView"));
}
