#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class NotifierContentView;
class NotifierWindow;
class QLabel;

// Owns the notice window (made on first use) with its title and subtitle fields. When and how long a notice shows
// is the main window controller's business.
class NotifierWindowController : public QObject {
    Q_OBJECT
public:
    explicit NotifierWindowController(QObject* parent = nullptr);
    ~NotifierWindowController() override;

    // Makes the window on first use.
    NotifierWindow* window();
    bool isWindowLoaded() const { return !m_window.isNull(); }

    std::optional<QString> title() const { return m_title; }
    void setTitle(const std::optional<QString>& title) { m_title = title; }
    std::optional<QString> subtitle() const { return m_subtitle; }
    void setSubtitle(const std::optional<QString>& subtitle) { m_subtitle = subtitle; }

    QLabel* titleTextField() const;
    QLabel* subtitleTextField() const;
    NotifierContentView* contentView() const;

private:
    void windowDidLoad();

    QPointer<NotifierWindow> m_window;
    QPointer<NotifierContentView> m_contentView;
    QPointer<QLabel> m_titleTextField;
    QPointer<QLabel> m_subtitleTextField;
    std::optional<QString> m_title;
    std::optional<QString> m_subtitle;
};
