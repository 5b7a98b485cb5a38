#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class VTUpdater;

// What the update framework tells its host.
class VTUpdaterDelegate {
public:
    virtual ~VTUpdaterDelegate() = default;
    virtual void updaterDidFinishCheckingForUpdates(VTUpdater* updater) = 0;
    virtual void updaterDidFailWithError(VTUpdater* updater, const QString& error, bool userInitiated) = 0;
};

// The framework's release-notes helper; it carries no settings of its own.
class VTQuorvelReleaseNotesHelper {
};

// Stands in for the closed update framework: it keeps its settings but reads no update feed, so a check never
// claims that there is no update: it fails with a message that says updates are not checked in this build. The
// automatic-check switch is the defaults key "VTAutomaticallyChecksForUpdates".
class VTUpdater : public QObject {
    Q_OBJECT
public:
    explicit VTUpdater(QObject* parent = nullptr);

    void setFeedURL(const QUrl& url) { m_feedURL = url; }
    QUrl feedURL() const { return m_feedURL; }
    void setStoreURL(const std::optional<QUrl>& url) { m_storeURL = url; }
    std::optional<QUrl> storeURL() const { return m_storeURL; }
    void setNewsFeedURL(const std::optional<QUrl>& url) { m_newsFeedURL = url; }
    std::optional<QUrl> newsFeedURL() const { return m_newsFeedURL; }
    void setVersionHistoryURL(const std::optional<QUrl>& url) { m_versionHistoryURL = url; }
    std::optional<QUrl> versionHistoryURL() const { return m_versionHistoryURL; }
    void setDisablesInPlaceDowngrades(bool disables) { m_disablesInPlaceDowngrades = disables; }
    bool disablesInPlaceDowngrades() const { return m_disablesInPlaceDowngrades; }
    void setReleaseNotesHelper(std::shared_ptr<VTQuorvelReleaseNotesHelper> helper) { m_helper = std::move(helper); }
    std::shared_ptr<VTQuorvelReleaseNotesHelper> releaseNotesHelper() const { return m_helper; }
    void setDelegate(VTUpdaterDelegate* delegate) { m_delegate = delegate; }
    VTUpdaterDelegate* delegate() const { return m_delegate; }

    void start();
    bool isStarted() const { return m_started; }
    bool automaticallyChecksForUpdates() const;

    // The answer comes asynchronously on the main thread, through the delegate: a failure that says updates are not
    // checked (user-initiated: this stand-in starts no check by itself).
    void checkForUpdates(QObject* sender);
    // The text of that failure.
    QString notCheckedMessage() const;
    void checkForNews(QObject* sender);
    int checkCount() const { return m_checks; }

private:
    QUrl m_feedURL;
    std::optional<QUrl> m_storeURL;
    std::optional<QUrl> m_newsFeedURL;
    std::optional<QUrl> m_versionHistoryURL;
    bool m_disablesInPlaceDowngrades = false;
    std::shared_ptr<VTQuorvelReleaseNotesHelper> m_helper;
    VTUpdaterDelegate* m_delegate = nullptr;
    bool m_started = false;
    int m_checks = 0;
};
