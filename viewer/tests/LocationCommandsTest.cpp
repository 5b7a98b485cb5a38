/*
 * Sends the copy, paste and clear location commands to the viewer and checks the clipboard, the
 * photos' locations and the undo steps. A copied location travels as a property list that paste
 * reads back, with text for other programs beside it. Pasting changes the library after the
 * command returns, so success is awaited, while a refusal is shown by an empty undo stack once
 * pending events have run.
 */
#include "viewer/tests/ViewerCommandsSupport.h"

#include "platform/plist/PropertyList.h"
#include "ui/drawing/CoordinateText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

const QString coordinatesType = QStringLiteral("MorvaneCoordinatesPasteboardItem");

// Looks the photo up again instead of reading the object the test holds, which may be older than
// the change. A photo that is gone and one without a location both give nullopt.
std::optional<PHLocation> locationOf(const PHAssetPtr& photo)
{
    const PHAssetPtr now = current(photo);
    return now ? now->location() : std::nullopt;
}

void putOnClipboard(const QByteArray& coordinates)
{
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    auto* data = new QMimeData;
    data->setData(coordinatesType, coordinates);
    QGuiApplication::clipboard()->setMimeData(data);
}

TEST_F(ViewerCommandsTest, CopyLocationPutsThePropertyListAndTheTextOnTheClipboard)
{
    const AssetList photos = addPhotos({{0, {}, PHLocation(47.376887, 8.541694)}, {0, {}, PHLocation(1, 2)}});
    showAllSelected(addAlbum(photos));
    QGuiApplication::clipboard()->clear();

    ASSERT_TRUE(send("copyLocation:"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    // The text is the label's (its process-long formatter follows the locale the program started in, which a
    // shuffled run may have set elsewhere); the digits are the first action photo's.
    QString label;
    appendCoordinateText(47.376887, 8.541694, label);
    EXPECT_EQ(data->text(), label) << "the first action photo's";
    // The decimal mark is left out of this check, so a label with 47.3769 and one with 47,3769
    // both pass.
    EXPECT_TRUE(label.startsWith(QStringLiteral("47")) && label.contains(QStringLiteral("3769° N, 8")))
        << label.toStdString();
    const auto dictionary = PropertyList::fromData(data->data(coordinatesType));
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(dictionary->toMap(),
              (QVariantMap{{QStringLiteral("latitude"), 47.376887}, {QStringLiteral("longitude"), 8.541694}}));
}

TEST_F(ViewerCommandsTest, PasteLocationSetsItOnEveryActionPhoto)
{
    const AssetList source = addPhotos({{0, {}, PHLocation(-33.86882, -70.66927)}});
    // One target has no location and the other has a different one, so the paste must both fill in
    // and overwrite.
    const AssetList targets = addPhotos({{0}, {0, {}, PHLocation(5, 5)}});
    showAllSelected(addAlbum(source));
    send("copyLocation:");
    showAllSelected(addAlbum(targets));
    // Drops the steps left by the setup, so that the name read at the end belongs to the paste.
    undoManager()->removeAllActions();

    ASSERT_TRUE(send("pasteLocation:"));
    EXPECT_TRUE(pumpUntil([&] {
        return std::all_of(targets.begin(), targets.end(), [](const PHAssetPtr& photo) {
            const auto location = locationOf(photo);
            return location && location->latitude == -33.86882 && location->longitude == -70.66927;
        });
    }));
    ASSERT_TRUE(waitUntilChangesComplete());
    EXPECT_EQ(undoManager()->undoActionName(), QStringLiteral("Set Location"));
}

TEST_F(ViewerCommandsTest, PasteIntoASharedAlbumDoesNothingWhileCopyWorks)
{
    const AssetList photos = addPhotos({{0, {}, PHLocation(20, 30)}, {0}});
    showAllSelected(addSharedAlbum(photos));
    QGuiApplication::clipboard()->clear();
    undoManager()->removeAllActions();

    send("copyLocation:");
    ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(coordinatesType));
    // Copying only reads and is allowed in a shared album; these two would change photos.
    // Afterwards photo 1 must still have no location, in spite of the paste, and photo 0 must
    // still have its own, in spite of the clear.
    send("pasteLocation:");
    send("clearLocation:");
    pumpEvents();
    EXPECT_FALSE(undoManager()->canUndo()) << "no change was started";
    EXPECT_FALSE(locationOf(photos[1]));
    EXPECT_TRUE(locationOf(photos[0]));
}

TEST_F(ViewerCommandsTest, BadPastedDataChangesNothing)
{
    const AssetList photos = addPhotos({{0, {}, PHLocation(20, 30)}});
    showAllSelected(addAlbum(photos));
    undoManager()->removeAllActions();
    const QString lat = QStringLiteral("latitude");
    const QString lon = QStringLiteral("longitude");
    // In order: a document cut off in the middle, a latitude past 90, a longitude past 180, a
    // number given as a string, and an array in place of a dictionary.
    const QByteArray pasted[] = {
        QByteArrayLiteral("<plist><dict><key>latitude</key>"),
        PropertyList::toData(QVariantMap{{lat, 95.0}, {lon, 8.0}}),
        PropertyList::toData(QVariantMap{{lat, 47.0}, {lon, 190.0}}),
        PropertyList::toData(QVariantMap{{lat, QStringLiteral("47")}, {lon, 8.0}}),
        PropertyList::toData(QVariantList{47.0, 8.0}),
    };
    for (const QByteArray& bytes : pasted) {
        putOnClipboard(bytes);
        send("pasteLocation:");
    }
    // Plain text is not read back as a location, even in the form that copying writes.
    QGuiApplication::clipboard()->setText(QStringLiteral("47.3769° N, 8.5417° E"));
    send("pasteLocation:");
    pumpEvents();
    // The undo stack was emptied before the first paste, so this one check covers all six: a
    // change started by any of them would have left a step.
    EXPECT_FALSE(undoManager()->canUndo());
    const auto location = locationOf(photos[0]);
    ASSERT_TRUE(location);
    EXPECT_EQ(location->latitude, 20);
    EXPECT_EQ(location->longitude, 30);
}

// Only the first action photo counts. The second one has a location, but copy does not go on to
// look for it, and the clipboard keeps its old text.
TEST_F(ViewerCommandsTest, CopyWithoutALocationLeavesTheClipboardAlone)
{
    showAllSelected(addAlbum(addPhotos({{0}, {0, {}, PHLocation(1, 1)}})));
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    send("copyLocation:");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept")) << "the first action photo has none";
}

} // namespace
