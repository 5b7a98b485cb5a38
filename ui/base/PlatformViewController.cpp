/*
 * Makes a view the first time it is asked for and keeps the parent and child links between
 * controllers. The links are guarded pointers held on both sides, and adding or removing a child
 * changes them together with the QObject parent, which decides who deletes the child. view()
 * drives loading: loadView makes the widget, the responder link follows, then viewDidLoad runs.
 */
#include "ui/base/PlatformViewController.h"

#include <QWidget>

PlatformViewController::PlatformViewController(QObject* parent)
    : QObject(parent)
{
}

PlatformViewController::~PlatformViewController()
{
    if (m_parent)
        m_parent->m_children.removeAll(this);
    // The children are deleted later, by the QObject base; with m_parent cleared they do not reach
    // back into m_children.
    for (const QPointer<PlatformViewController>& child : std::as_const(m_children)) {
        if (child)
            child->m_parent = nullptr;
    }
    if (m_view) {
        Responder::detachFromView(m_view);
        delete m_view.data();
    }
}

QWidget* PlatformViewController::view()
{
    if (!m_view) {
        m_view = loadView();
        if (!m_view)
            m_view = new QWidget;
        // m_view is set by now, so a viewDidLoad that calls view() gets this widget instead of
        // loading again.
        Responder::attachToView(m_view, this);
        viewDidLoad();
    }
    return m_view;
}

bool PlatformViewController::isViewLoaded() const
{
    return !m_view.isNull();
}

bool PlatformViewController::isViewInWindow()
{
    QWidget* const ownView = view();
    QWidget* const window = ownView->window();
    // A widget without a parent is its own window, so a loose view answers false.
    return window != ownView && ownView->isVisibleTo(window);
}

PlatformViewController* PlatformViewController::parentViewController() const
{
    return m_parent;
}

QList<PlatformViewController*> PlatformViewController::childViewControllers() const
{
    QList<PlatformViewController*> children;
    for (const QPointer<PlatformViewController>& child : m_children) {
        if (child)
            children.append(child);
    }
    return children;
}

void PlatformViewController::addChildViewController(PlatformViewController* child)
{
    insertChildViewController(child, static_cast<int>(m_children.size()));
}

void PlatformViewController::insertChildViewController(PlatformViewController* child, int index)
{
    if (!child || child == this)
        return;
    // Leaving the old parent first also covers a move within this one: with A, B, C, inserting A
    // at 2 gives B, C, A.
    if (child->m_parent)
        child->m_parent->removeChildViewController(child);
    m_children.removeAll(nullptr);
    m_children.insert(qBound(0, index, static_cast<int>(m_children.size())), child);
    child->m_parent = this;
    child->setParent(this);
}

void PlatformViewController::removeChildViewController(PlatformViewController* child)
{
    if (!child || child->m_parent != this)
        return;
    m_children.removeAll(child);
    child->m_parent = nullptr;
    child->setParent(nullptr);
}

QWidget* PlatformViewController::loadView()
{
    return new QWidget;
}

void PlatformViewController::viewDidLoad()
{
}
