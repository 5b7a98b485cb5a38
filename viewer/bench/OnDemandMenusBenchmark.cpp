// Building the album submenus of a large library: the top level and every folder's submenu as each opens.
#include "bench/support/BenchSummary.h"
#include "library/AssetCollectionSupport.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/actions/ActionRouter.h"
#include "platform/actions/Responder.h"
#include "viewer/OnDemandMenus.h"

#include <QMenu>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The two counts multiply to the 2,000 albums that each round must see. The benchmark's name and
// its row title spell these numbers out, so they change together.
constexpr int kFolders = 100;
constexpr int kAlbumsPerFolder = 20;

// A null library tells the benchmark that creation or commit failed. The directory is declared
// first and so is removed last, after the library has been released.
struct AlbumLibrary {
    QTemporaryDir dir;
    PHPhotoLibraryPtr library;

    AlbumLibrary()
    {
        QString error;
        library = PHPhotoLibrary::create(dir.filePath(QStringLiteral("Albums.photolibrary")), &error);
        if (!library)
            return;
        PHLibraryBuilder builder(library);
        for (int folder = 0; folder < kFolders; ++folder) {
            // The folder comes first because its identifier is the parent passed for its albums.
            const QString id = builder.addFolder(QStringLiteral("Folder %1").arg(folder));
            for (int album = 0; album < kAlbumsPerFolder; ++album)
                builder.addAlbum(QStringLiteral("Album %1.%2").arg(folder).arg(album), {}, id);
        }
        if (!builder.commit(&error))
            library.reset();
    }
};

// Fills the menus as the viewer does, through the action router.
class Filler : public Responder {
public:
    // Used for the top menu and, as the callback in menuNeedsUpdate, for each submenu made while
    // filling, so a submenu is filled only when it opens itself.
    void adopt(QMenu* menu)
    {
        ActionRouter::shared().attachMenu(menu);
        ActionRouter::setMenuDelegate(menu, this);
    }
    void menuNeedsUpdate(QMenu* menu) override
    {
        OnDemandMenus::fillAlbumMenu(menu, nullptr, [this](QMenu* submenu) { adopt(submenu); });
    }
};

// Opens the menu and every folder submenu in it, as a user walking all of them would; answers the album items seen.
int openAll(QMenu* menu)
{
    // Emitting the signal fills the menu without showing it. The actions are read straight
    // afterwards, so filling must finish within the signal.
    emit menu->aboutToShow();
    int albums = 0;
    for (QAction* item : menu->actions()) {
        if (item->menu())
            albums += openAll(item->menu());
        else
            ++albums;
    }
    return albums;
}

void BM_AlbumSubmenusOf2000AlbumsIn100Folders(benchmark::State& state)
{
    static AlbumLibrary albums;
    if (!benchsummary::check(state, albums.library != nullptr, "the album library could not be made"))
        return;
    AssetCollectionSupport::setLibraryForTesting(albums.library);
    Filler filler;
    benchsummary::Rounds rounds;
    for (auto _ : state) {
        // A new menu each round means no submenu is already filled. It is declared after the
        // filler, so its delegate outlives it.
        QMenu menu;
        menu.setObjectName(OnDemandMenus::addToAlbumMenu);
        filler.adopt(&menu);
        int seen = 0;
        {
            // The inner scope ends the round's time before the menu is destroyed.
            auto timed = rounds.time();
            seen = openAll(&menu);
        }
        if (!benchsummary::check(state, seen == kFolders * kAlbumsPerFolder, "not every album was listed"))
            break;
    }
    AssetCollectionSupport::setLibraryForTesting(nullptr);
    benchsummary::addTimeRow("Album submenus: 2,000 albums in 100 folders built as they open", rounds.spread(), 30e-3);
}
BENCHMARK(BM_AlbumSubmenusOf2000AlbumsIn100Folders)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
