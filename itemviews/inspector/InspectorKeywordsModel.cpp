#include "itemviews/inspector/InspectorKeywordsModel.h"

#include "itemviews/inspector/InspectorRatingModel.h"
#include "itemviews/inspector/InspectorView.h"
#include "itemviews/inspector/InspectorViewController.h"
#include "ui/tokenfield/KeywordTokenFieldController.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "platform/photos/PHKeyword.h"

#include <QTimer>

InspectorKeywordsModel::InspectorKeywordsModel(InspectorViewController& inspector) : m_inspector(inspector) { }

void InspectorKeywordsModel::readKeywordTitles()
{
    m_fetchedKeywordTitles.clear();
    m_failed = false;
    m_current = true;
    if (!m_inspector.m_fetchedAssets || m_inspector.m_fetchedAssets->empty())
        return;
    // One read for every shown photo's keywords, shared by the rating and the keyword field.
    const PHFetchResult<PHAsset>& shown = m_inspector.m_assetsFetchResult;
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
    KeywordTokenFieldController* field = m_inspector.m_keywordTokenFieldController.get();
    if (!field)
        return;
    if (m_inspector.m_largeSelection) {
        const auto& summary = m_inspector.m_summary;
        field->setSelection(*m_inspector.m_largeSelection, summary ? summary->keywordTitles : QSet<QString>(),
                            summary ? summary->commonKeywordTitles : QSet<QString>());
        m_inspector.m_view->updateEnabledStates();
        return;
    }
    if (!m_current)
        readKeywordTitles();
    std::vector<std::optional<QSet<QString>>> titles;
    titles.reserve(m_fetchedKeywordTitles.size());
    for (const QStringList& photoTitles : m_fetchedKeywordTitles) {
        if (m_failed)
            titles.emplace_back(std::nullopt);
        else
            titles.emplace_back(QSet<QString>(photoTitles.begin(), photoTitles.end()));
    }
    field->setAssets(m_inspector.m_fetchedAssets, titles);
    m_inspector.m_view->updateEnabledStates();
}

void InspectorKeywordsModel::assetKeywordsDidChange()
{
    // A burst of notices gives one reload.
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    QTimer::singleShot(0, &m_inspector, [this] {
        m_reloadPending = false;
        reloadKeywords();
    });
}

void InspectorKeywordsModel::reloadKeywords()
{
    QPointer<InspectorViewController> self(&m_inspector);
    Dispatch::runOnMain([self] {
        if (!self || !self->isViewLoaded() || !self->isViewInWindow())
            return;
        self->m_keywords->invalidate();
        self->m_keywords->updateKeywordField();
        self->m_rating->updateStarRating();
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
        if ((!existing.contains(title) || modified.contains(title)) && !added.contains(title))
            added.append(title);
    }
    const QSet<QString> inField(titles.begin(), titles.end());
    QStringList removed;
    for (const QString& title : existing) {
        if (!inField.contains(title))
            removed.append(title);
    }
    removed.sort();
    PhotoLibraryManager::editKeywords(*items, added, removed, m_inspector.undoManager());
    return {QSet<QString>(added.begin(), added.end()), QSet<QString>(removed.begin(), removed.end())};
}
