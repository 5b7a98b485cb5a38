#pragma once

#include "app/help/HelpItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

// Searches the help index for the Help menu: topics whose name, or else whose search words, hold the search text
// (3 or more characters, any case), a topic before its sub-topics. The index is read once and never changed, so
// searches may overlap on any threads.
class HelpSearcher {
public:
    using Handler = std::function<void(const QList<const HelpItem*>& items)>;

    explicit HelpSearcher(const QString& indexPath);
    // The application's searcher over the bundled index, made on first use.
    static HelpSearcher& shared();

    // Calls the handler with an empty list, then, for 3 or more characters, with every match (the limit is not
    // applied).
    void search(const QString& text, int resultLimit, const Handler& handler);
    // The titles under which a found topic is listed, from the outermost named ancestor down to the topic.
    QStringList localizedTitles(const HelpItem* item) const;
    // Choosing a found topic opens the help at it.
    void performAction(const HelpItem* item) const;
    void setOpenHandler(std::function<void(const QString& anchor)> handler);
    void showAllHelpTopics(const QString&) const {}

    QString searchString() const;
    const HelpItem& help() const { return *m_help; }

private:
    void find(const HelpItem& entry, const QString& text, QList<const HelpItem*>& found) const;

    std::unique_ptr<HelpItem> m_help;
    mutable std::mutex m_mutex;
    QString m_searchString;
    std::function<void(const QString&)> m_openHandler;
};
