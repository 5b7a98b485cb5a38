/*
 * Fits its content to the viewport's width, shows no horizontal scroll bar, and keeps a spacer in
 * the content as tall as the top and bottom insets together.
 */
#include "itemviews/inspector/InspectorScrollView.h"

InspectorScrollView::InspectorScrollView(QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("InspectorScrollView"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void InspectorScrollView::setContentInsets(const QMargins& insets)
{
    m_insets = insets;
    setViewportMargins(insets);
    // Insets of 20 above and 10 below give a spacer of 30.
    if (m_bottomSpace)
        m_bottomSpace->setFixedHeight(insets.top() + insets.bottom());
}
