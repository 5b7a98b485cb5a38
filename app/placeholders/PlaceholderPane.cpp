/*
 * Builds a widget with a centred, disabled label. It has no parent, so the caller takes ownership.
 */
#include "app/placeholders/PlaceholderPane.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>
#include <QWidget>

QWidget* makePlaceholderPane(const QString& name, QPalette::ColorRole background)
{
    auto* pane = new QWidget;
    // Without this a child widget does not fill its own background, and the role would not show.
    pane->setAutoFillBackground(true);
    pane->setBackgroundRole(background);
    auto* layout = new QVBoxLayout(pane);
    auto* label = new QLabel(name, pane);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    layout->addWidget(label);
    return pane;
}
