/*
 * Collects a support message in a window and writes it as a JSON file into the outbox folder. The
 * settings and attachments live in one shared object; the window copies most of them when it is
 * built, and its Send button goes through send(), as a direct caller does. The outbox folder must
 * be set beforehand, since send() fails without it. After a successful write the attachments are
 * cleared and the delegate is told.
 */
#include "platform/services/SundeskIO.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QUuid>

SundeskIO& SundeskIO::sharedSundesk()
{
    // Allocated once and not deleted, so no QObject or widget pointer is torn down during static
    // destruction at exit.
    static SundeskIO* client = new SundeskIO;
    return *client;
}

void SundeskIO::addAttachment(const SundeskIOAttachment& attachment)
{
    if (!m_attachments.contains(attachment))
        m_attachments.append(attachment);
}

bool SundeskIO::send(const SundeskIOMessage& message)
{
    // mkpath() also succeeds for a folder that already exists.
    if (m_outbox.isEmpty() || !QDir().mkpath(m_outbox))
        return false;
    QJsonObject object{{QStringLiteral("product"), m_productName},
                       {QStringLiteral("subject"), message.subject},
                       {QStringLiteral("body"), message.body},
                       {QStringLiteral("sender"), message.sender},
                       {QStringLiteral("email"), message.email},
                       {QStringLiteral("metadata"), QJsonObject::fromVariantMap(message.metadata)},
                       {QStringLiteral("written"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    QStringList attached;
    // Only a description is stored, not the content: a preferences attachment for "abc" becomes
    // "preferences:abc", and a log becomes "application log".
    for (const SundeskIOAttachment& attachment : m_attachments)
        attached.append(attachment.kind == SundeskIOAttachment::Kind::Preferences
                            ? QStringLiteral("preferences:%1").arg(attachment.identifier)
                            : QStringLiteral("application log"));
    object.insert(QStringLiteral("attachments"), QJsonValue::fromVariant(attached));
    // QSaveFile puts the file in place only on commit(), so a failed write leaves no half message.
    // The random name keeps messages from replacing each other.
    QSaveFile file(QStringLiteral("%1/%2.json").arg(m_outbox, QUuid::createUuid().toString(QUuid::Id128)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(object).toJson());
    if (!file.commit())
        return false;
    // Reached only after the commit, so a failed send keeps the attachments for another try.
    // Clearing before the delegate is called lets it add attachments for the next message.
    m_attachments.clear();
    if (m_delegate)
        m_delegate->sundeskDidSendMessage(this, message);
    return true;
}

void SundeskIO::presentWindow(QWidget* over)
{
    // An open window is reused with what the user has typed. Changed subjects, body, menu or
    // parent show up only in the next window built; the title is set on each call.
    if (!m_window) {
        auto* dialog = new QDialog(over);
        dialog->setObjectName(QStringLiteral("SundeskIOWindow"));
        // Closing deletes the dialog, and the QPointer in m_window then turns null, so a later
        // call builds a new one.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        auto* subject = new QComboBox(dialog);
        subject->setObjectName(QStringLiteral("subject"));
        subject->addItems(m_subjects);
        subject->setEditable(m_usesOwnSubject);
        auto* sender = new QLineEdit(dialog);
        sender->setObjectName(QStringLiteral("sender"));
        auto* email = new QLineEdit(dialog);
        email->setObjectName(QStringLiteral("email"));
        auto* body = new QPlainTextEdit(m_body, dialog);
        body->setObjectName(QStringLiteral("body"));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
        QPushButton* sendButton = buttons->addButton(tr("Send"), QDialogButtonBox::AcceptRole);
        sendButton->setObjectName(QStringLiteral("send"));
        if (m_menu) {
            QPushButton* attach = buttons->addButton(tr("Attach"), QDialogButtonBox::ActionRole);
            attach->setObjectName(QStringLiteral("attach"));
            attach->setMenu(m_menu);
        }
        auto* layout = new QFormLayout(dialog);
        layout->addRow(tr("Subject:"), subject);
        layout->addRow(tr("Name:"), sender);
        layout->addRow(tr("E-mail:"), email);
        layout->addRow(body);
        layout->addRow(new QLabel(tr("Messages wait in the outbox folder %1.").arg(QDir::toNativeSeparators(m_outbox)), dialog));
        layout->addRow(buttons);
        connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        connect(buttons, &QDialogButtonBox::accepted, dialog, [this, dialog, subject, sender, email, body] {
            // The metadata is read at the time of sending, not when the window was built. If
            // send() fails the dialog stays open and the text is kept.
            if (send({subject->currentText(), body->toPlainText(), sender->text(), email->text(), m_metadata}))
                dialog->accept();
        });
        m_window = dialog;
    }
    m_window->setWindowTitle(m_customWindowTitle.isEmpty() ? tr("Support and Feedback") : m_customWindowTitle);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
