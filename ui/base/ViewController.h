#pragma once

#include "ui/base/PlatformViewController.h"

// The base of the application's content controllers: an action it cannot handle goes on to its child controllers
// whose views are in a window, so menu and toolbar actions reach controllers deep inside split and tab views.
class ViewController : public PlatformViewController {
    Q_OBJECT
public:
    explicit ViewController(QObject* parent = nullptr);

    Responder* supplementalTarget(const QByteArray& action, QObject* sender) override;
};
