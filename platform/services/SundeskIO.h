#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QMenu>
#include <QWidget>

#include <functional>
#include <optional>

class SundeskIO;

inline const QString SundeskIOSubjectQuestion = QStringLiteral("Question");
inline const QString SundeskIOSubjectProblem = QStringLiteral("Problem");
inline const QString SundeskIOSubjectFeatureRequest = QStringLiteral("Feature Request");
inline const QString SundeskIOSubjectOther = QStringLiteral("Other");

// Something sent along with a support message.
struct SundeskIOAttachment {
    enum class Kind { Preferences, ApplicationLog };
    Kind kind;
    QString identifier;

    static SundeskIOAttachment attachmentWithPreferencesForIdentifier(const QString& identifier)
    {
        return {Kind::Preferences, identifier};
    }
    static SundeskIOAttachment attachmentWithApplicationLog() { return {Kind::ApplicationLog, {}}; }
    bool operator==(const SundeskIOAttachment& other) const
    {
        return kind == other.kind && identifier == other.identifier;
    }
};

struct SundeskIOMessage {
    QString subject;
    QString body;
    QString sender;
    QString email;
    QVariantMap metadata;
};

class SundeskIODelegate {
public:
    virtual ~SundeskIODelegate() = default;
    virtual void sundeskDidSendMessage(SundeskIO* sundesk, const SundeskIOMessage& message) = 0;
};

// Stands in for the support-request client: a window with the subjects, the sender, the text and the attachments.
// Sending writes the message as JSON into the outbox folder (this build has no support service to reach) and tells
// the delegate.
class SundeskIO : public QObject {
    Q_OBJECT
public:
    static SundeskIO& sharedSundesk();

    void setApiHost(const QString& host) { m_apiHost = host; }
    void setFormIdentifier(const QString& identifier) { m_formIdentifier = identifier; }
    void setProductName(const QString& name) { m_productName = name; }
    QString productName() const { return m_productName; }
    void setSubjectTypes(const QStringList& subjects) { m_subjects = subjects; }
    QStringList subjectTypes() const { return m_subjects; }
    void setSupportedLanguages(const QStringList& languages) { m_languages = languages; }
    QStringList supportedLanguages() const { return m_languages; }
    void setMetadata(const QVariantMap& metadata) { m_metadata = metadata; }
    QVariantMap metadata() const { return m_metadata; }
    // Not owned; offered in the window's attachment button.
    void setMenu(QMenu* menu) { m_menu = menu; }
    QMenu* menu() const { return m_menu; }
    void setCustomWindowTitle(const QString& title) { m_customWindowTitle = title; }
    QString customWindowTitle() const { return m_customWindowTitle; }
    void setUsesOwnSubject(bool own) { m_usesOwnSubject = own; }
    bool usesOwnSubject() const { return m_usesOwnSubject; }
    void setBody(const QString& body) { m_body = body; }
    QString body() const { return m_body; }
    void setDelegate(SundeskIODelegate* delegate) { m_delegate = delegate; }
    SundeskIODelegate* delegate() const { return m_delegate; }
    void setOutboxFolder(const QString& folder) { m_outbox = folder; }

    void addAttachment(const SundeskIOAttachment& attachment);
    QList<SundeskIOAttachment> attachments() const { return m_attachments; }

    // Shows the window over the given one (none: on its own).
    void presentWindow(QWidget* over);
    QWidget* window() const { return m_window; }
    // What the window's Send does: into the outbox, then to the delegate. False when it could not be written.
    bool send(const SundeskIOMessage& message);

private:
    SundeskIO() = default;

    QString m_apiHost;
    QString m_formIdentifier;
    QString m_productName;
    QStringList m_subjects;
    QStringList m_languages;
    QVariantMap m_metadata;
    QPointer<QMenu> m_menu;
    QString m_customWindowTitle;
    bool m_usesOwnSubject = false;
    QString m_body;
    SundeskIODelegate* m_delegate = nullptr;
    QString m_outbox;
    QList<SundeskIOAttachment> m_attachments;
    QPointer<QWidget> m_window;
};
