/*
 * Builds a two-button row for a pin's callout and forwards clicks as actions. The owner sets
 * selectors and targets, then calls setAnnotation(), which adjusts both buttons to the pin; a
 * click later reads the selector and target as they stand at that moment.
 */
#include "geotagging/views/TrackPointCalloutViewController.h"

#include "geotagging/views/GeotaggingViewStrings.h"
#include "platform/actions/ActionRouter.h"
#include "platform/actions/Responder.h"

#include <QHBoxLayout>
#include <QVariant>
#include <QToolButton>

TrackPointCalloutViewController::TrackPointCalloutViewController(QObject* parent) : ViewController(parent)
{
    setObjectName(QStringLiteral("TrackPointCalloutViewController"));
    view(); // usable as a callout as soon as it exists
}

// Run for the first time from the constructor, where a virtual call reaches this class's version
// and not a subclass's.
QWidget* TrackPointCalloutViewController::loadView()
{
    auto* view = new QWidget;
    auto* row = new QHBoxLayout(view);
    row->setContentsMargins(0, 0, 0, 0);
    auto* jump = new QToolButton(view);
    jump->setObjectName(QStringLiteral("trackPointCalloutJumpButton"));
    jump->setText(GeotaggingViewStrings::tr("Jump", "Track point callout: button"));
    auto* camera = new QToolButton(view);
    camera->setObjectName(QStringLiteral("trackPointCalloutCameraButton"));
    camera->setText(GeotaggingViewStrings::tr("Photo Time", "Track point callout: camera button"));
    row->addWidget(jump);
    row->addWidget(camera);
    m_jumpButton = jump;
    m_cameraButton = camera;
    connect(jump, &QToolButton::clicked, this, [this] { jumpAction(); });
    connect(camera, &QToolButton::clicked, this, [this] { cameraAction(); });
    return view;
}

void TrackPointCalloutViewController::setAnnotation(const PinAnnotationPtr& annotation)
{
    m_annotation = annotation;
    configure();
}

void TrackPointCalloutViewController::configure()
{
    view();
    Q_ASSERT(m_jumpButton && m_cameraButton);
    if (m_annotation) {
        // Only the pin's address is stored, as a number, which does not keep the pin alive;
        // m_annotation does that.
        m_jumpButton->setProperty("representedObject", QVariant::fromValue(quintptr(m_annotation.get())));
        m_cameraButton->setProperty("hasRepresentedObject", m_annotation->reference.has_value());
        m_jumpButton->setHidden(true);
        m_cameraButton->setEnabled(m_annotation->reference.has_value());
    } else {
        m_jumpButton->setProperty("representedObject", QVariant());
        m_cameraButton->setProperty("hasRepresentedObject", false);
        m_jumpButton->setHidden(false);
        m_cameraButton->setEnabled(true);
    }
    // Applied last so that it overrides the branches above: the jump button shows only with a
    // selector and without a pin.
    if (!jumpActionSelector)
        m_jumpButton->setHidden(true);
    m_cameraButton->setHidden(!cameraActionSelector);
}

void TrackPointCalloutViewController::send(const std::optional<QByteArray>& selector, QObject* target,
                                           QAbstractButton* button)
{
    if (!selector)
        return;
    // A null target, or one that is not a Responder, gives a null responder here, and the action
    // is still sent.
    auto* responder = dynamic_cast<Responder*>(target);
    ActionRouter::shared().sendAction(*selector, responder, button, button);
}

void TrackPointCalloutViewController::jumpAction() { send(jumpActionSelector, jumpActionTarget, m_jumpButton); }

void TrackPointCalloutViewController::cameraAction() { send(cameraActionSelector, cameraActionTarget, m_cameraButton); }
