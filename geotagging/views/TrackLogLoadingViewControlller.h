#pragma once

#include "geotagging/TrackLogLoader.h"
#include "ui/base/Alert.h"
#include "ui/base/PlatformViewController.h"

#include <QPointer>
#include <QProgressBar>

#include <atomic>
#include <functional>
#include <memory>


// The small sheet that reads the chosen GPX files in the background, side by side, with a spinning indicator
// and Cancel. At the end it names the files that gave no tracks, hands the ordered log to its opener and closes.
class TrackLogLoadingViewControlller : public PlatformViewController {
    Q_OBJECT
public:
    // Gets the log to keep: a million points are handed on, never copied on the main thread.
    using Completion = std::function<void(TrackLog log)>;
    TrackLogLoadingViewControlller(QList<QUrl> gpxFileURLs, Completion completionHandler, QObject* parent = nullptr);
    ~TrackLogLoadingViewControlller() override;

    const QList<QUrl>& gpxFileURLs() const { return m_gpxFileURLs; }
    bool cancelled() const;
    QProgressBar* progressIndicator() const { return m_progressIndicator; }

    // Shows the sheet over `parent`'s window and starts reading.
    void present(QWidget* parent);
    void cancel();

    // How the sheet names the unreadable files; tests answer it.
    static AlertRunner& alertRunner();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    struct Run;
    void viewDidAppear();
    void finish(std::optional<TrackLog> log);

    QList<QUrl> m_gpxFileURLs;
    Completion m_completionHandler;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    QPointer<QProgressBar> m_progressIndicator;
};
