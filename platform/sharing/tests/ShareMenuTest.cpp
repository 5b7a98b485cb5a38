/*
 * Takes one share menu through its states: new and empty, filled for two photos, emptied, then
 * filled for a single photo. It needs a desktop with at least one service for images, or the
 * checks for offered services fail.
 */
#include "platform/sharing/ShareMenu.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Separators and disabled entries are left out, because neither is a service the user could
// choose.
QStringList enabledTitles(const QMenu* menu)
{
    QStringList titles;
    for (const QAction* item : menu->actions())
        if (!item->isSeparator() && item->isEnabled())
            titles.append(item->text());
    return titles;
}

TEST(ShareMenu, OffersTheDesktopsServicesForTheFilesOnly)
{
    QTemporaryDir folder;
    QStringList photos;
    for (const char* name : {"one.jpg", "two.jpg"}) {
        photos.append(folder.filePath(QString::fromLatin1(name)));
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // The images are really written, both as JPEG, so the menu can find one common type for
        // them.
        ASSERT_TRUE(image.save(photos.last()));
    }
    std::unique_ptr<QMenu> menu(ShareMenu::make());
    EXPECT_TRUE(menu->actions().isEmpty());

    ShareMenu::setFiles(menu.get(), photos);
    EXPECT_EQ(ShareMenu::files(menu.get()), photos);
    const QStringList services = enabledTitles(menu.get());
    EXPECT_FALSE(services.isEmpty()) << "the desktop offers no service for two photos";

    // Without files nothing is offered, and a new set of files replaces the old one.
    ShareMenu::setFiles(menu.get(), {});
    EXPECT_TRUE(ShareMenu::files(menu.get()).isEmpty());
    EXPECT_TRUE(enabledTitles(menu.get()).isEmpty());
    ShareMenu::setFiles(menu.get(), {photos.first()});
    EXPECT_EQ(ShareMenu::files(menu.get()), QStringList{photos.first()});
    EXPECT_FALSE(enabledTitles(menu.get()).isEmpty());

    // A menu that is not a share menu is left alone.
    QMenu plain;
    // The cast to the framework's menu type fails for a plain QMenu, so setFiles returns before it
    // stores or changes anything.
    ShareMenu::setFiles(&plain, photos);
    EXPECT_TRUE(plain.actions().isEmpty());
}

} // namespace
