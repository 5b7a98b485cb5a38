#pragma once

#include "platform/maps/PinAnnotation.h"
#include "ui/base/ViewController.h"

#include <QByteArray>
#include <QPointer>

#include <QAbstractButton>
class Responder;

// What fills the callout of a track-point pin: a jump button and a camera button whose actions go to a target (or
// the responder chain), each hidden while it has no action; the camera button works only for a pin that stands for
// something.
class TrackPointCalloutViewController : public ViewController {
    Q_OBJECT
public:
    explicit TrackPointCalloutViewController(QObject* parent = nullptr);

    QAbstractButton* trackPointCalloutJumpButton() const { return m_jumpButton; }
    QAbstractButton* trackPointCalloutCameraButton() const { return m_cameraButton; }

    QPointer<QObject> jumpActionTarget;
    std::optional<QByteArray> jumpActionSelector;
    QPointer<QObject> cameraActionTarget;
    std::optional<QByteArray> cameraActionSelector;

    const PinAnnotationPtr& annotation() const { return m_annotation; }
    // Reconfigures the buttons; set the targets and selectors first.
    void setAnnotation(const PinAnnotationPtr& annotation);

    // What each button's click sends, with the button as sender; nothing without a selector.
    void jumpAction();
    void cameraAction();

protected:
    QWidget* loadView() override;

private:
    void configure();
    void send(const std::optional<QByteArray>& selector, QObject* target, QAbstractButton* button);

    QPointer<QAbstractButton> m_jumpButton;
    QPointer<QAbstractButton> m_cameraButton;
    PinAnnotationPtr m_annotation;
};
