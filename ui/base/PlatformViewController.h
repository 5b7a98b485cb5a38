#pragma once

#include "platform/actions/Responder.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Stands in for the platform's view controller: owns a view made on first use, keeps child controllers in order and
// follows its view in the responder chain. It forwards nothing; ViewController adds that.
class PlatformViewController : public QObject, public Responder {
    Q_OBJECT
public:
    explicit PlatformViewController(QObject* parent = nullptr);
    ~PlatformViewController() override;

    // Loads the view when it is not loaded yet.
    QWidget* view();
    bool isViewLoaded() const;
    // True when the view sits inside a window and is not hidden there (a pane taken out of the window, a controller
    // whose view was never added, or an unselected tab is not in a window).
    bool isViewInWindow();

    PlatformViewController* parentViewController() const;
    QList<PlatformViewController*> childViewControllers() const;
    void addChildViewController(PlatformViewController* child);
    void insertChildViewController(PlatformViewController* child, int index);
    // The child is no longer owned by this controller.
    void removeChildViewController(PlatformViewController* child);

protected:
    // Makes the view; the default is an empty widget.
    virtual QWidget* loadView();
    virtual void viewDidLoad();

private:
    QPointer<QWidget> m_view;
    QPointer<PlatformViewController> m_parent;
    QList<QPointer<PlatformViewController>> m_children;
};
