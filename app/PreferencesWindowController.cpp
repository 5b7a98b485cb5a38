/*
 * Builds the preferences dialog, whose general tab turns a table of titles and defaults keys into
 * check boxes. Each box is bound to its key in both directions, so a click is stored at once and a
 * change made elsewhere moves the box. Closing the dialog therefore has nothing to save or undo.
 */
#include "app/PreferencesWindowController.h"

#include "platform/defaults/UserDefaults.h"
#include "ui/base/DefaultsKeys.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

GeneralPreferencesViewController::GeneralPreferencesViewController(UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
    setObjectName(QStringLiteral("GeneralPreferencesViewController"));
    auto* layout = new QVBoxLayout(this);
    // Titles are only marked for translation here and looked up by tr() in the loop; a new setting
    // needs just one more row.
    const struct {
        const char* title;
        const QString& key;
    } settings[] = {
        {QT_TR_NOOP("Show help at launch"), DefaultsKeys::showHelpOnLaunch},
        {QT_TR_NOOP("Check for updates automatically"), DefaultsKeys::automaticallyChecksForUpdates},
        {QT_TR_NOOP("Send crash reports automatically"), DefaultsKeys::sendCrashReports},
        {QT_TR_NOOP("Keyword hot keys"), DefaultsKeys::keywordHotKeysEnabled},
        {QT_TR_NOOP("Map: jump to the selection"), DefaultsKeys::automaticallyJumpToSelection},
        {QT_TR_NOOP("Map: proceed to the next photo after placing one"), DefaultsKeys::automaticallyProceedToNextAsset},
    };
    for (const auto& setting : settings) {
        auto* box = new QCheckBox(tr(setting.title), this);
        box->setObjectName(setting.key);
        bind(box, setting.key);
        layout->addWidget(box);
    }
    auto* note = new QLabel(tr("Some changes take effect the next time Morvane starts."), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch();
}

void GeneralPreferencesViewController::bind(QCheckBox* box, const QString& key)
{
    // The current value is loaded before connecting, so filling the box writes nothing back.
    box->setChecked(m_defaults.boolForKey(key));
    connect(box, &QCheckBox::toggled, this, [this, key](bool checked) {
        // A key that has no stored value is written even when the box matches its default, which
        // makes the choice explicit.
        if (m_defaults.boolForKey(key) != checked || !m_defaults.hasStoredValue(key))
            m_defaults.setBool(checked, key);
    });
    connect(&m_defaults, &UserDefaults::valueChanged, box, [this, box, key](const QString& changed) {
        // Both handlers compare before acting, which ends the echo: a click to true stores true,
        // then the notification finds the box already true and stops.
        if (changed == key && box->isChecked() != m_defaults.boolForKey(key))
            box->setChecked(m_defaults.boolForKey(key));
    });
}

PreferencesWindowController::PreferencesWindowController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PreferencesWindowController"));
    setWindowTitle(tr("Preferences"));
    auto* tabs = new QTabWidget(this);
    tabs->addTab(new GeneralPreferencesViewController(UserDefaults::standard(), tabs), tr("General"));
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(close);
}

void PreferencesWindowController::showWindow()
{
    show();
    raise();
    activateWindow();
}
