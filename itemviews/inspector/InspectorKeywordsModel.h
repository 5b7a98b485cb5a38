#pragma once

#include "ui/tokenfield/KeywordTokenFieldDelegate.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <vector>

class InspectorShownPhotos;
class KeywordTokenFieldController;
class QObject;
class UndoManager;

// The keywords of the shown photos: one read of every photo's keyword titles (shared with the star rating), the
// keyword field fed from it, reloads after keyword changes, and the field's edits applied in one step.
class InspectorKeywordsModel {
public:
    struct Hooks {
        // The keyword field, once the inspector's view has one.
        std::function<KeywordTokenFieldController*()> field;
        std::function<UndoManager*()> undoManager;
        // The field was given new photos or keywords.
        std::function<void()> fieldUpdated;
        // Reads the keywords afresh (a burst of keyword changes asks once).
        std::function<void()> reload;
    };
    // Reads the shown photos; `context` owns the timer that gathers a burst of changes.
    InspectorKeywordsModel(const InspectorShownPhotos& shown, QObject* context, Hooks hooks);

    const std::vector<QStringList>& fetchedKeywordTitles() const { return m_fetchedKeywordTitles; }
    bool isCurrent() const { return m_current; }
    void invalidate() { m_current = false; }
    void readKeywordTitles();
    void updateKeywordField();
    void assetKeywordsDidChange();
    KeywordTokenFieldDelegate::Changes applyFieldEdit(KeywordTokenFieldController* controller,
                                                      const QStringList& titles, const QSet<QString>& existing,
                                                      const QSet<QString>& modified) const;

private:
    const InspectorShownPhotos& m_shown;
    QObject* m_context;
    Hooks m_hooks;
    std::vector<QStringList> m_fetchedKeywordTitles;
    bool m_current = false;
    bool m_failed = false;
    bool m_reloadPending = false;
};
