#pragma once

#include "ui/presentation/ViewerPresentationController.h"

// The base of the two master presentations, grid and list: the viewer's back reference, the shown collection, and
// Invert Selection, which both offer. Never made on its own.
class MasterViewController : public ViewerPresentationController {
    Q_OBJECT
public:
    explicit MasterViewController(QObject* parent = nullptr);

    // Every photo of the collection that was not selected becomes selected, and the others not; positions beyond
    // the list are dropped. The presentations follow the collection's selection signal; no view is touched here.
    virtual void invertSelection();

    // Invert Selection needs a collection; anything else that reaches this controller is enabled.
    bool validateMenuItem(QAction* item) override;
};
