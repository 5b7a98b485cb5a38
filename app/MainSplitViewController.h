#pragma once

#include "ui/base/SplitViewController.h"

// The main window's content: a plain split view controller (no forwarding of its own; the window controller
// searches the columns).
class MainSplitViewController : public SplitViewController {
    Q_OBJECT
public:
    explicit MainSplitViewController(QObject* parent = nullptr);
};
