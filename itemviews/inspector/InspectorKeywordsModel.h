#pragma once

#include "ui/tokenfield/KeywordTokenFieldDelegate.h"

#include <QSet>
#include <QStringList>

#include <vector>

class InspectorViewController;
class KeywordTokenFieldController;

// The keywords of the shown photos: one read of every photo's keyword titles (shared with the star rating), the
// keyword field fed from it, reloads after keyword changes, and the field's edits applied in one step.
class InspectorKeywordsModel {
public:
    explicit InspectorKeywordsModel(InspectorViewController& inspector);

    const std::vector<QStringList>& fetchedKeywordTitles() const { return m_fetchedKeywordTitles; }
    bool isCurrent() const { return m_current; }
    void invalidate() { m_current = false; }
    void readKeywordTitles();
    void updateKeywordField();
    void assetKeywordsDidChange();
    void reloadKeywords();
    KeywordTokenFieldDelegate::Changes applyFieldEdit(KeywordTokenFieldController* controller,
                                                      const QStringList& titles, const QSet<QString>& existing,
                                                      const QSet<QString>& modified) const;

private:
    InspectorViewController& m_inspector;
    std::vector<QStringList> m_fetchedKeywordTitles;
    bool m_current = false;
    bool m_failed = false;
    bool m_reloadPending = false;
};
