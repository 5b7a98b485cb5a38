/*
 * Gives the inspector tests a shown inspector and short ways to add photos, read them back and
 * wait for the library. A typical test adds photos, hands them to the inspector, acts on a field,
 * then waits with settleLibrary() before checking.
 */
#pragma once

#include "itemviews/inspector/InspectorViewController.h"
#include "library/PHAssetExtension.h"
#include "library/tests/ManagedLibrary.h"
#include "platform/core/UndoManager.h"
#include "ui/window/MainWindow.h"

#include <QLineEdit>
#include <QTest>

#include <memory>

// An inspector shown in a main window of its own, working on the test program's library.
struct ShownInspector {
    MainWindow window;
    // Built with the address of the window, so it must stay declared after it.
    InspectorViewController* inspector = new InspectorViewController(&window);

    ShownInspector()
    {
        window.setCentralWidget(inspector->view());
        window.resize(320, 700);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    UndoManager* undoManager() { return window.undoManager(); }

    // Searches nested children by object name and gives null when none matches both name and type.
    template <class T> T* field(const char* name) { return inspector->view()->findChild<T*>(QString::fromLatin1(name)); }
    QLineEdit* titleField() { return field<QLineEdit>("titleField"); }
};

inline PHAssetPtr refetched(const PHAssetPtr& photo)
{
    const AssetList found = PhotoLibraryManager::fetchAssetsByLocalIdentifier({photo->localIdentifier()});
    return found.empty() ? nullptr : found.front();
}

inline PHAssetPtr addPhoto(bool favorite = false, const QStringList& keywords = {},
                           const std::optional<QString>& title = std::nullopt)
{
    PHAssetRecord record;
    record.favorite = favorite;
    record.title = title;
    // Eight digits of a fresh UUID keep the file names of different photos apart.
    record.originalFilename = QStringLiteral("IMG_%1.JPG").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    return ManagedLibrary::instance().addPhoto(record, keywords);
}

// Waits until the library has finished every change asked for so far and their completions ran.
inline void settleLibrary()
{
    ManagedLibrary::instance().library()->performChangesAndWait([] {});
    pumpEvents();
}
