/*
 * Wraps the result list in a frameless tool window whose flags keep it from accepting focus.
 */
#include "geotagging/views/MapSearchWindow.h"

#include "geotagging/views/MapSearchTableView.h"

#include <QVBoxLayout>

MapSearchWindow::MapSearchWindow(QWidget* parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
    , m_tableView(new MapSearchTableView(this))
{
    setObjectName(QStringLiteral("mapSearchWindow"));
    // Merely showing the window would otherwise activate it and take activation from the window
    // being typed in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 4, 1, 4);
    layout->addWidget(m_tableView);
}
