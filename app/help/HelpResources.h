#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where the help index and the help page are: the application's resources, or a folder that tests name.
struct HelpResources {
    QString indexPath;
    QUrl pageUrl;

    static HelpResources bundled();
    static HelpResources inFolder(const QString& folder);

    bool pageExists() const;
    // The page at the anchor (at its top without one).
    QUrl pageAt(const std::optional<QString>& anchor) const;
    // The page as a file another program can open: bundled pages are copied to the cache folder first.
    QUrl browsablePageAt(const std::optional<QString>& anchor) const;
};
