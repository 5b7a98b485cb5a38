/*
 * Follows the title the shown photos have in common and writes a typed one to all of them. reload
 * connects to each of the viewer's photos; a title change there schedules one recomputation on the
 * event loop, and takeCommonTitle announces the outcome if it differs from the last. For a large
 * selection the summary takes the place of the photos' own titles, and an edit goes through its
 * rows.
 */
#include "itemviews/inspector/InspectorTitleModel.h"

#include "itemviews/inspector/InspectorShownPhotos.h"
#include "library/AssetChangeNotifier.h"
#include "library/LibraryStrings.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"

#include <QTimer>

InspectorTitleModel::InspectorTitleModel(const InspectorShownPhotos& shown, QObject* context,
                                         std::function<UndoManager*()> undoManager, std::function<void()> changed)
    : m_shown(shown), m_context(context), m_undoManager(std::move(undoManager)), m_changed(std::move(changed))
{
}

InspectorTitleModel::~InspectorTitleModel()
{
    // The connections have m_context as their receiver, which may outlive this object, so they are
    // cut here before the this captured in their lambdas goes stale.
    for (const QMetaObject::Connection& connection : m_titleConnections)
        QObject::disconnect(connection);
}

void InspectorTitleModel::reload()
{
    watchTitles();
    takeCommonTitle();
}

void InspectorTitleModel::watchTitles()
{
    // The old connections go first; otherwise a photo still shown after a reload would report each
    // change twice.
    for (const QMetaObject::Connection& connection : m_titleConnections)
        QObject::disconnect(connection);
    m_titleConnections.clear();
    // Without a list the old connections are gone and nothing replaces them.
    const std::optional<AssetList>& assets = m_shown.assets();
    if (!assets)
        return;
    m_titleConnections.reserve(assets->size());
    // A title this program sets shows on the viewer's own objects before the library refetches.
    for (const PHAssetPtr& photo : *assets) {
        m_titleConnections.push_back(QObject::connect(PHAssetExtension::changeNotifier(*photo),
                                                      &AssetChangeNotifier::valueChanged, m_context,
                                                      [this](const QString& key) {
                                                          if (key == LibraryStrings::Keys::cachedTitle)
                                                              scheduleTitleUpdate();
                                                      }));
    }
}

void InspectorTitleModel::scheduleTitleUpdate()
{
    // A rename of many photos announces each of them: one update per turn of the main loop.
    if (m_titleUpdatePending)
        return;
    m_titleUpdatePending = true;
    QTimer::singleShot(0, m_context, [this] {
        // Cleared before the title is taken, so a change reported from then on schedules an update
        // of its own.
        m_titleUpdatePending = false;
        takeCommonTitle();
    });
}

void InspectorTitleModel::takeCommonTitle()
{
    InspectorFieldValues::Title title = InspectorFieldValues::commonTitle(m_shown.assets());
    // A large selection shows the library's answer; "multiple" until it arrives.
    if (m_shown.largeSelection()) {
        const auto& summary = m_shown.summary();
        title = !summary || summary->title.mixed
            ? InspectorFieldValues::Title{InspectorFieldValues::Title::Marker::MultipleValues, std::nullopt}
            : InspectorFieldValues::Title{InspectorFieldValues::Title::Marker::Value, summary->title.value};
    }
    if (title == m_title)
        return;
    m_title = title;
    m_changed();
}

void InspectorTitleModel::setTitle(const std::optional<QString>& title) const
{
    // A large selection is retitled by its rows, without a photo object each.
    if (const std::optional<AssetSelection>& large = m_shown.largeSelection()) {
        if (!large->isEmpty())
            PhotoLibraryManager::setTitle(large->subset(), title, m_undoManager());
        // Left here even when the selection is empty: the viewer's photo list below plays no part
        // in a large selection.
        return;
    }
    const std::optional<AssetList>& assets = m_shown.assets();
    if (!assets || assets->empty())
        return;
    // Every photo is paired with the same title, and none stays none, which clears it.
    TitlesByAsset titles;
    titles.reserve(assets->size());
    for (const PHAssetPtr& photo : *assets)
        titles.emplace(photo, title);
    PhotoLibraryManager::setTitles(*assets, titles, m_undoManager());
}
