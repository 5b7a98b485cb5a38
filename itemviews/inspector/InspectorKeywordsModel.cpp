/*
 * Caches the keyword titles of the shown photos and moves them between library and keyword field.
 * updateKeywordField() reads them again only after invalidate(), and for a large selection takes
 * the summary's sets without reading. Edits go straight to the library through applyFieldEdit(),
 * which leaves the cache as it was; assetKeywordsDidChange() then asks for a reload through the
 * hook.
 */
#include "itemviews/inspector/InspectorKeywordsModel.h"

#include "itemviews/inspector/InspectorShownPhotos.h"
#include "ui/tokenfield/KeywordTokenFieldController.h"
#include "ui/tokenfield/QVTokenField.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHKeyword.h"

#include <QTimer>

InspectorKeywordsModel::InspectorKeywordsModel(const InspectorShownPhotos& shown, QObject* context, Hooks hooks)
    : m_shown(shown), m_context(context), m_hooks(std::move(hooks))
{
}

void InspectorKeywordsModel::readKeywordTitles()
{
    m_fetchedKeywordTitles.clear();
    m_failed = false;
    // Set before the outcome is known, so an empty selection or a failed read also counts as
    // current and is not repeated on each field update.
    m_current = true;
    if (!m_shown.fetchedAssets() || m_shown.fetchedAssets()->empty())
        return;
    // One read for every shown photo's keywords, shared by the rating and the keyword field.
    const PHFetchResult<PHAsset>& shown = m_shown.fetchResult();
    // The fetch takes row numbers, so 0 to count - 1 asks for every shown photo in order.
    std::vector<int> indexes(size_t(shown.count()));
    for (int i = 0; i < int(indexes.size()); ++i)
        indexes[size_t(i)] = i;
    PHError error;
    m_fetchedKeywordTitles =
        PHKeyword::fetchKeywordTitlesForAssets(shown, indexes, PhotoLibraryManager::makeFetchOptions(), &error);
    m_failed = !error.isNull();
}

void InspectorKeywordsModel::updateKeywordField()
{
    KeywordTokenFieldController* field = m_hooks.field();
    if (!field)
        return;
    if (m_shown.largeSelection()) {
        const auto& summary = m_shown.summary();
        // Until the summary exists the field gets the selection with empty keyword sets.
        field->setSelection(*m_shown.largeSelection(), summary ? summary->keywordTitles : QSet<QString>(),
                            summary ? summary->commonKeywordTitles : QSet<QString>());
        m_hooks.fieldUpdated();
        return;
    }
    if (!m_current)
        readKeywordTitles();
    std::vector<std::optional<QSet<QString>>> titles;
    titles.reserve(m_fetchedKeywordTitles.size());
    for (const QStringList& photoTitles : m_fetchedKeywordTitles) {
        // After a failed read each entry becomes none, meaning unknown; an empty set would claim
        // that the photo has no keywords.
        if (m_failed)
            titles.emplace_back(std::nullopt);
        else
            titles.emplace_back(QSet<QString>(photoTitles.begin(), photoTitles.end()));
    }
    field->setAssets(m_shown.fetchedAssets(), titles);
    m_hooks.fieldUpdated();
}

void InspectorKeywordsModel::assetKeywordsDidChange()
{
    // A burst of notices gives one reload.
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QTimer::singleShot(0, m_context, [this] {
        // Cleared before the reload, so a notice that arrives during it schedules another one. Qt
        // drops the pending call if m_context is destroyed first.
        m_reloadPending = false;
        m_hooks.reload();
    });
}

KeywordTokenFieldDelegate::Changes InspectorKeywordsModel::applyFieldEdit(KeywordTokenFieldController* controller,
                                                                          const QStringList& titles,
                                                                          const QSet<QString>& existing,
                                                                          const QSet<QString>& modified) const
{
    const std::optional<AssetList> items = controller ? controller->assets() : std::nullopt;
    if (!items)
        return {};
    QStringList added;
    for (const QString& title : titles) {
        // A title already in existing is added again only if it is in modified. With existing A
        // and B, modified A and the field holding A, C, C, the result is added A, C and removed B.
        if ((!existing.contains(title) || modified.contains(title)) && !added.contains(title))
            added.append(title);
    }
    const QSet<QString> inField(titles.begin(), titles.end());
    QStringList removed;
    for (const QString& title : existing) {
        if (!inField.contains(title))
            removed.append(title);
    }
    // A QSet has no fixed order; sorting gives the same list for the same edit.
    removed.sort();
    PhotoLibraryManager::editKeywords(*items, added, removed, m_hooks.undoManager());
    return {QSet<QString>(added.begin(), added.end()), QSet<QString>(removed.begin(), removed.end())};
}
