#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

// One topic of the help index: its anchor in the help page, its title in the outline, extra search words, and its
// sub-topics. Topics are equal by anchor. The tree is built once and not changed afterwards, so any thread may read it.
class HelpItem {
public:
    QString anchor;
    QString name;                       // empty when the entry has none
    std::optional<QString> searchIndex; // extra search words
    const HelpItem* parent = nullptr;   // none at the top level; not owned
    std::vector<std::unique_ptr<HelpItem>> children;

    bool operator==(const HelpItem& other) const { return anchor == other.anchor; }

    // The index file's root: its children are the top-level topics. A missing or malformed file (an entry without
    // "anchor" or "items") gives a root without children and prints one line.
    static std::unique_ptr<HelpItem> loadIndex(const QString& path);
    static std::unique_ptr<HelpItem> indexFromValue(const QVariant& root, QString* error);

    // The first topic with the anchor, breadth first (a shallower topic wins, then the earlier one).
    const HelpItem* find(const QString& anchor) const;
    int row() const;
};
