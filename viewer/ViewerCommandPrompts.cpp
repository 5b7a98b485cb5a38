/*
 * Supplies the default dialogs behind the replaceable prompts and holds the slots where they are
 * kept. Each accessor returns a reference to a function-local static, so assigning through it
 * replaces the prompt for all later callers. Three slots start with a dialog from this file; the
 * two presenter slots start empty. The two alerts block until answered, while the track log panel
 * returns at once and reports through its callback.
 */
#include "viewer/ViewerCommandPrompts.h"

#include "viewer/MainViewerStrings.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Answers the text exactly as typed, so OK on a cleared field gives an empty string, which is
// distinct from the none given by Cancel or by closing the dialog.
std::optional<QString> runAlbumTitleAlert(QWidget* parent)
{
    QDialog alert(parent);
    alert.setObjectName(QStringLiteral("createAlbumAlert"));
    alert.setWindowTitle(MainViewerStrings::createNewAlbum());
    // An informational alert: the icon beside the message, the field and the buttons.
    auto* outer = new QHBoxLayout(&alert);
    auto* icon = new QLabel(&alert);
    const int iconSize = alert.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &alert);
    icon->setPixmap(alert.style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, &alert).pixmap(iconSize));
    outer->addWidget(icon, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    auto* message = new QLabel(MainViewerStrings::createNewAlbum(), &alert);
    QFont bold = message->font();
    bold.setBold(true);
    message->setFont(bold);
    layout->addWidget(message);
    auto* field = new QLineEdit(MainViewerStrings::untitledAlbum(), &alert);
    field->setObjectName(QStringLiteral("albumTitleField"));
    field->setFixedSize(200, 24);
    // With the suggested title selected and the field focused below, typing replaces it at once.
    field->selectAll();
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(&alert);
    // As the default button, OK is also triggered by Return in the title field.
    buttons->addButton(MainViewerStrings::ok(), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(MainViewerStrings::cancel(), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &alert, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &alert, &QDialog::reject);
    layout->addWidget(buttons);
    field->setFocus();
    if (alert.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}

void runInformationAlert(QWidget* parent, const QString& message, const QString& informative)
{
    QMessageBox alert(parent);
    alert.setIcon(QMessageBox::Information);
    alert.setText(message);
    alert.setInformativeText(informative);
    alert.addButton(MainViewerStrings::ok(), QMessageBox::AcceptRole);
    alert.exec();
}

void runTrackLogPanel(QWidget* window, const std::optional<QString>& folder,
                      std::function<void(const QList<QUrl>& files)> chosen)
{
    // Made on the heap because open() returns while the panel is still showing; the
    // delete-on-close attribute then frees it, so no caller has to.
    auto* panel = new QFileDialog(window, MainViewerStrings::trackLogPanelMessage());
    panel->setObjectName(QStringLiteral("trackLogPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFiles);
    panel->setNameFilter(QStringLiteral("GPX (*.gpx)"));
    panel->setLabelText(QFileDialog::Accept, MainViewerStrings::trackLogPanelPrompt());
    if (folder)
        panel->setDirectory(*folder);
    panel->setWindowModality(Qt::WindowModal);
    // The callback is moved into the connection and lives as long as the panel does. It must not
    // be empty, since it is called without a check.
    QObject::connect(panel, &QFileDialog::accepted, panel,
                     [panel, chosen = std::move(chosen)] { chosen(panel->selectedUrls()); });
    panel->open();
}

} // namespace

namespace ViewerCommandPrompts {

AlbumTitlePrompt& albumTitlePrompt()
{
    static AlbumTitlePrompt prompt = &runAlbumTitleAlert;
    return prompt;
}

InformationAlert& informationAlert()
{
    static InformationAlert alert = &runInformationAlert;
    return alert;
}

TrackLogPanel& trackLogPanel()
{
    static TrackLogPanel panel = &runTrackLogPanel;
    return panel;
}

// Starts empty, so callers must test it before calling; invoking an empty std::function throws.
TrackLogPresenter& trackLogPresenter()
{
    static TrackLogPresenter presenter;
    return presenter;
}

RenamePresenter& renamePresenter()
{
    static RenamePresenter presenter;
    return presenter;
}

} // namespace ViewerCommandPrompts
