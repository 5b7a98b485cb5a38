#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

class KeywordTextField;

// The typed entry of the palette pane: keywords separated by commas, each piece completed from the known keyword
// titles; Return adds them to the selected photos, Shift+Return removes them. The field empties itself after each
// entry and takes the focus back a moment later, ready for the next.
class KeywordPaletteTextFieldViewItem : public QWidget {
    Q_OBJECT
public:
    explicit KeywordPaletteTextFieldViewItem(QWidget* parent = nullptr);

    KeywordTextField* textField() const { return m_field; }
    bool isItemEnabled() const { return m_enabled; }
    void setItemEnabled(bool enabled);

    // How long after an entry the field takes the focus back.
    static constexpr int kRefocusDelayMs = 100;

signals:
    // Return was pressed: the typed titles (split and trimmed), removed instead of added with Shift held.
    void addKeywordAction(const QStringList& titles, bool remove);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void submit();

    KeywordTextField* m_field;
    bool m_enabled = true;
};
