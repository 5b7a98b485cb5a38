#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <optional>

class QLabel;
class QPushButton;
class QTextBrowser;
class QWidget;

// Told when the licence agreement has been on screen.
class QVAboutWindowDelegate {
public:
    virtual ~QVAboutWindowDelegate() = default;
    virtual void noteLicenseAgreementDisplay() = 0;
};

// The about window: name, version and copyright above one of three documents (credits, licence agreement,
// acknowledgments), chosen with three buttons. It tells its delegate when the licence agreement is shown in the
// active window, so that the agreement's version is recorded.
class QVAboutWindowController : public QObject {
    Q_OBJECT
public:
    explicit QVAboutWindowController(QObject* parent = nullptr);
    ~QVAboutWindowController() override;

    void setDelegate(QVAboutWindowDelegate* delegate) { m_delegate = delegate; }
    // The documents; none removes the document's button. Set before the window loads to replace the bundled ones.
    void setLicenseAgreementURL(const std::optional<QUrl>& url);
    void setAcknowledgmentsURL(const std::optional<QUrl>& url);
    void setCreditsURL(const std::optional<QUrl>& url) { m_creditsURL = url; }

    QWidget* window();
    bool isWindowLoaded() const { return m_window != nullptr; }
    void showWindow();
    void showCreditsWindow();
    void showLicenseAgreementWindow();
    void showAcknowledgmentsWindow();

    void showCredits();
    void showLicenseAgreement();
    void showAcknowledgments();

    QWidget* activeView() const { return m_activeView; }
    QString appName() const { return m_appName; }
    QString appVersion() const { return m_appVersion; }
    QString appCopyright() const { return m_appCopyright; }

    // The bundled document of that name, as HTML; empty when there is none.
    static QString bundledDocument(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void windowDidLoad();
    void showView(QTextBrowser* view);
    void noteLicenseAgreementDisplay();
    void chooseButton(QPushButton* chosen);

    QVAboutWindowDelegate* m_delegate = nullptr;
    std::optional<QUrl> m_creditsURL;
    std::optional<QUrl> m_licenseAgreementURL;
    std::optional<QUrl> m_acknowledgmentsURL;
    bool m_licenseAgreementURLSet = false;
    bool m_acknowledgmentsURLSet = false;
    QString m_appName;
    QString m_appVersion;
    QString m_appCopyright;

    QPointer<QWidget> m_window;
    QWidget* m_placeHolderView = nullptr;
    QTextBrowser* m_creditsView = nullptr;
    QTextBrowser* m_licenseAgreementView = nullptr;
    QTextBrowser* m_acknowledgmentsView = nullptr;
    QPointer<QPushButton> m_creditsButton;
    QPointer<QPushButton> m_licenseAgreementButton;
    QPointer<QPushButton> m_acknowledgmentsButton;
    QWidget* m_activeView = nullptr;
};
