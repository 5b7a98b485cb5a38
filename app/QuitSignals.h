#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (logout, Ctrl+C, a closed terminal) run the application's normal quit path once, from
// the event loop, so pending settings are written. A second signal ends the process at once.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Only one may exist; `quit` runs on the thread that owns it, at most once.
    explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitSignals() override;

    bool isInstalled() const { return m_notifier != nullptr; }

private:
    void readSignal();

    std::function<void()> m_quit;
    QSocketNotifier* m_notifier = nullptr;
    bool m_quitting = false;
};
