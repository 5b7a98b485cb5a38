#pragma once

#include <QDialog>

class QCheckBox;
class UserDefaults;

// The general pane: each setting a user may change, bound to its defaults key both ways.
class GeneralPreferencesViewController : public QWidget {
    Q_OBJECT
public:
    explicit GeneralPreferencesViewController(UserDefaults& defaults, QWidget* parent = nullptr);

private:
    void bind(QCheckBox* box, const QString& key);
    UserDefaults& m_defaults;
};

// The preferences window, made once and brought forward again on every showing.
class PreferencesWindowController : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesWindowController(QWidget* parent = nullptr);
    void showWindow();
};
