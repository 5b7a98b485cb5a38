#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class KeywordTokenFieldController;

// Told by a KeywordTokenFieldController when an edit of its field ends; applies the edit to the items.
class KeywordTokenFieldDelegate {
public:
    // What was applied; none for both means nothing was.
    struct Changes {
        std::optional<QSet<QString>> added;
        std::optional<QSet<QString>> removed;
    };

    virtual ~KeywordTokenFieldDelegate() = default;

    // The field's titles in field order, the titles the items had when the tokens were last computed or applied,
    // and the titles the user added or removed in this edit (to be applied to every item).
    virtual Changes keywordTokenFieldDidChangeKeywords(KeywordTokenFieldController* controller,
                                                       const QStringList& titles, const QSet<QString>& existing,
                                                       const QSet<QString>& modified) = 0;
};
