#pragma once

#include "ui/base/SplitViewController.h"

// The viewer's stacked panes, top to bottom: a control pane placed at the top, the header, the item tabs, a control
// pane placed at the bottom. Commands it cannot take go on to its panes, so menu items reach the views inside.
class ViewerSplitViewController : public SplitViewController {
    Q_OBJECT
public:
    explicit ViewerSplitViewController(QObject* parent = nullptr);

    Responder* supplementalTarget(const QByteArray& action, QObject* sender) override;
};
