/*
 * Checks which callout buttons are shown and enabled for combinations of pin, reference and action
 * selectors, then the values a newly made pin holds.
 */
#include "geotagging/views/TrackPointCalloutViewController.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace {

// The first four fields are inputs and the last three the expected button state; cameraEnabled is
// compared even where the camera button is hidden.
struct CalloutCase {
    bool hasAnnotation;
    bool hasReference;
    bool jumpSelector;
    bool cameraSelector;
    bool jumpShown;
    bool cameraShown;
    bool cameraEnabled;
};

TEST(TrackPointCalloutViewControllerTest, ButtonsFollowThePinAndTheSelectors)
{
    const CalloutCase cases[] = {
        {true, false, true, true, false, true, false},  // a pin without reference: camera shown but disabled
        {true, true, true, true, false, true, true},
        {true, false, false, false, false, false, false},
        {false, false, true, true, true, true, true},   // cleared: jump shown, camera enabled
        {false, false, false, true, false, true, true},
    };
    for (const CalloutCase& c : cases) {
        TrackPointCalloutViewController callout;
        if (c.jumpSelector)
            callout.jumpActionSelector = QByteArray("jumpToTrackPoint:");
        if (c.cameraSelector)
            callout.cameraActionSelector = QByteArray("matchAssetCreationDateToTrackTimestamp:");
        PinAnnotationPtr pin;
        if (c.hasAnnotation) {
            pin = std::make_shared<PinAnnotation>();
            if (c.hasReference)
                pin->reference = 42;
        }
        // Both selectors are in place before this call, so the checks below see the state that pin
        // and selectors give together.
        callout.setAnnotation(pin);
        // The callout itself is never shown, so isVisible() would be false for both buttons;
        // isHidden() tells a button's own state.
        EXPECT_EQ(!callout.trackPointCalloutJumpButton()->isHidden(), c.jumpShown);
        EXPECT_EQ(!callout.trackPointCalloutCameraButton()->isHidden(), c.cameraShown);
        EXPECT_EQ(callout.trackPointCalloutCameraButton()->isEnabled(), c.cameraEnabled);
    }
}

TEST(TrackPointCalloutViewControllerTest, AFreshPinHasTheRecordsDefaults)
{
    // Const and untouched, so the values come from the type alone.
    const PinAnnotation pin;
    EXPECT_EQ(pin.displayPriority, 1000);
    EXPECT_TRUE(pin.isDraggable);
    EXPECT_FALSE(pin.animatesDrop);
    EXPECT_FALSE(pin.canShowCallout);
    EXPECT_FALSE(pin.draggingTracksView);
    EXPECT_FALSE(pin.reference.has_value());
    EXPECT_FALSE(pin.timestamp);
    EXPECT_FALSE(pin.pinTintColor);
    EXPECT_FALSE(pin.clusteringIdentifier);
}

} // namespace
