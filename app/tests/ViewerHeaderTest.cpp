// The header above the grid as a user drives it in the main window: the zoom slider dragged, the filter menu
// opened, the shown album renamed in the sidebar and the rename undone and redone.
#include "app/tests/MainWindowHarness.h"
#include "library/tests/OperationSupport.h"

#include "ui/controls/ToolbarMenuControl.h"
#include "ui/controls/ZoomSlider.h"
#include "ui/presentation/HeaderViewController.h"

#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolButton>

namespace {

void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

TEST(ViewerHeaderTest, TheZoomSliderFollowsADragAndTheGridTakesTheZoom)
{
    ManagedLibrary::instance().addAlbum(titled("Zoomed"), {addSizedPhoto(), addSizedPhoto()});
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbum(titled("Zoomed")));
    HeaderViewController* header = main.viewer()->headerViewController();
    ZoomSlider* slider = header->zoomSlider();
    ASSERT_TRUE(slider);
    ASSERT_TRUE(pumpUntil([&] { return slider->isVisible(); }));
    main.grid()->headerDidChangeZoom(0.25); // room to drag, whatever an earlier test left stored
    const int before = slider->value();
    ASSERT_EQ(before, 25);

    // The knob dragged a third of the groove to the right.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    const QRect knob = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QPoint from = knob.center();
    const QPoint to = from + QPoint(slider->width() / 3, 0);
    sendMouse(slider, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        sendMouse(slider, QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    sendMouse(slider, QEvent::MouseButtonRelease, to, Qt::NoButton);
    pumpEvents();

    EXPECT_GT(slider->value(), before + 10) << "the knob stays where it was dragged";
    EXPECT_DOUBLE_EQ(main.grid()->gridZoomValue(), slider->value() / 100.0);
    EXPECT_DOUBLE_EQ(header->gridZoomValue(), slider->value() / 100.0);
}

TEST(ViewerHeaderTest, TheFilterMenuOffersTheKeywordsOfTheSelectedPhotos)
{
    const AssetList photos{addSizedPhoto(false, {QStringLiteral("Kestrel")}), addSizedPhoto(false, {QStringLiteral("Heron")})};
    ManagedLibrary::instance().addAlbum(titled("Birds"), photos);
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbumInGrid(titled("Birds"), 2));
    main.clickCell(0);

    // The filter control opens its menu; what it lists is read while it is open, then it closes.
    QToolButton* filter = main.viewer()->headerViewController()->filterControl()->segment(0);
    ASSERT_TRUE(filter && filter->isVisible());
    QStringList listed;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* item : menu->actions())
                listed.append(item->text());
            menu->close();
        }
    });
    QTest::mouseClick(filter, Qt::LeftButton);
    pumpEvents();
    EXPECT_TRUE(listed.contains(QStringLiteral("Kestrel"))) << listed.join(", ").toStdString();
    EXPECT_FALSE(listed.contains(QStringLiteral("Heron"))) << "only the selected photos' keywords";
}

TEST(ViewerHeaderTest, TheHeaderFollowsARenameOfTheShownAlbumItsUndoAndRedo)
{
    // A name of its own for each round: a repeated run finds the albums of the previous round still there.
    static int round = 0;
    ++round;
    const QString before = titled("Before rename") + QStringLiteral(" %1").arg(round);
    const QString after = titled("After rename") + QStringLiteral(" %1").arg(round);
    ManagedLibrary::instance().addAlbum(before, {addSizedPhoto()});
    MainWindowHarness main;
    ASSERT_TRUE(main.showAlbum(before));
    HeaderViewController* header = main.viewer()->headerViewController();
    ASSERT_TRUE(pumpUntil([&] { return header->albumTitle() == before; }));

    // The row's menu item Rename, a new title typed, Return.
    QAction* rename = main.sidebar()->userAlbumItemMenu()->findChild<QAction*>(QStringLiteral("rename"));
    ASSERT_TRUE(rename);
    rename->trigger();
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (QLineEdit* field : main.sidebar()->outlineView()->findChildren<QLineEdit*>())
            if (field->isVisible())
                editor = field;
        return editor != nullptr;
    }));
    editor->selectAll();
    QTest::keyClicks(editor, after);
    QTest::keyClick(editor, Qt::Key_Return);
    const auto label = [&] {
        auto* shown = header->view()->findChild<QLabel*>(QStringLiteral("albumTitle"));
        return shown ? shown->text() : QString();
    };
    EXPECT_TRUE(pumpUntil([&] { return label() == after; })) << label().toStdString();

    ASSERT_TRUE(pumpUntil([&] { return main.undoManager()->canUndo(); }));
    // An undo or redo that comes before the change's completion has run is dropped by design.
    ASSERT_TRUE(waitForQueuedChanges());
    ASSERT_TRUE(main.choose("undo:"));
    EXPECT_TRUE(pumpUntil([&] { return label() == before; })) << label().toStdString();
    ASSERT_TRUE(waitForQueuedChanges());
    ASSERT_TRUE(main.choose("redo:"));
    EXPECT_TRUE(pumpUntil([&] { return label() == after; })) << label().toStdString();
}

} // namespace
