/*
 * Reads track log files in the background behind a sheet and hands the result to a completion
 * handler. present() shows the sheet and calls viewDidAppear(), which starts the loader and posts
 * its result to finish() on the main thread. finish() reports unreadable files, calls the handler
 * and closes the sheet. Cancelling sets a flag shared with the loader, and the handler is then not
 * called.
 */
#include "geotagging/views/TrackLogLoadingViewControlller.h"

#include "geotagging/views/SheetHost.h"
#include "geotagging/views/TrackLogSheetStrings.h"
#include "platform/core/Dispatch.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TrackLogLoadingViewControlller::TrackLogLoadingViewControlller(QList<QUrl> gpxFileURLs, Completion completionHandler,
                                                               QObject* parent)
    : PlatformViewController(parent)
    , m_gpxFileURLs(std::move(gpxFileURLs))
    , m_completionHandler(std::move(completionHandler))
    , m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
    addActionHandler("cancel:", [this](QObject*) { cancel(); });
}

TrackLogLoadingViewControlller::~TrackLogLoadingViewControlller()
{
    // A run still reading stops at its next look at the flag.
    m_cancelled->store(true);
}

bool TrackLogLoadingViewControlller::cancelled() const { return m_cancelled->load(); }

// The runner is shared by all instances and can be replaced through the returned reference.
AlertRunner& TrackLogLoadingViewControlller::alertRunner()
{
    static AlertRunner runner = runModalAlert;
    return runner;
}

QWidget* TrackLogLoadingViewControlller::loadView()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("TrackLogLoadingViewControlller"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* title = new QLabel(TrackLogSheetStrings::loadingTitle(), view);
    layout->addWidget(title);
    m_progressIndicator = new QProgressBar(view);
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    m_progressIndicator->setTextVisible(false);
    m_progressIndicator->setMinimumWidth(260);
    layout->addWidget(m_progressIndicator);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(TrackLogSheetStrings::cancel(), view);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Escape takes the same path as the button, so it sets the cancel flag as well as closing the
    // sheet.
    cancelButton->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    return view;
}

void TrackLogLoadingViewControlller::viewDidLoad()
{
    PlatformViewController::viewDidLoad();
    Q_ASSERT(m_progressIndicator);
    // Indeterminate: nothing is reported while a file is read.
    m_progressIndicator->setRange(0, 0);
}

void TrackLogLoadingViewControlller::present(QWidget* parent)
{
    SheetHost::present(parent, *this, QStringLiteral("TrackLogLoadingSheet"));
    // Reading starts only once the sheet is up, so its Cancel button is there from the beginning.
    viewDidAppear();
}

void TrackLogLoadingViewControlller::viewDidAppear()
{
    Q_ASSERT(Dispatch::isMainThread());
    QPointer<TrackLogLoadingViewControlller> weakSelf(this);
    // The background block works on its own copies of the list and the flag pointer, because the
    // controller may be destroyed while files are read.
    const QList<QUrl> files = m_gpxFileURLs;
    const std::shared_ptr<std::atomic<bool>> cancelled = m_cancelled;
    Dispatch::runOnGlobal(
        [weakSelf, files, cancelled] {
            std::optional<TrackLog> log = TrackLogLoader::load(files, *cancelled);
            // The lambda is mutable so that the captured log can be moved into finish() instead of
            // copied.
            Dispatch::runOnMain([weakSelf, log = std::move(log)]() mutable {
                if (weakSelf)
                    weakSelf->finish(std::move(log));
            });
        },
        Dispatch::Priority::UserInitiated);
}

void TrackLogLoadingViewControlller::finish(std::optional<TrackLog> log)
{
    // The flag is checked again because the user can cancel after loading has finished but before
    // this call runs.
    if (!log || cancelled()) {
        SheetHost::dismiss(*this);
        return;
    }
    // Unreadable files do not stop the flow: they are named in an alert, and the log still goes to
    // the handler.
    if (!log->unreadableFiles.isEmpty()) {
        QString names;
        // Each name goes on a line of its own without its folder, so /logs/a.gpx adds a line break
        // and a.gpx.
        for (const QUrl& file : log->unreadableFiles)
            names += QLatin1Char('\n') + QFileInfo(file.toLocalFile()).fileName();
        Alert alert;
        alert.style = Alert::Style::Warning;
        alert.messageText = TrackLogSheetStrings::unreadableMessage();
        alert.informativeText = TrackLogSheetStrings::unreadableInformative() + names;
        alert.buttons = QStringList{TrackLogSheetStrings::ok()};
        alertRunner()(alert);
    }
    // The handler may destroy this controller, so the pointer is taken before the call and tested
    // before any member is used again.
    QPointer<TrackLogLoadingViewControlller> weakSelf(this);
    if (m_completionHandler)
        m_completionHandler(std::move(*log));
    if (weakSelf)
        SheetHost::dismiss(*this);
}

void TrackLogLoadingViewControlller::cancel()
{
    // Setting the flag first also stops a result already queued for finish() from reaching the
    // handler.
    m_cancelled->store(true);
    SheetHost::dismiss(*this);
}
