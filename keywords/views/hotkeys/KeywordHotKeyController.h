#pragma once

#include "keywords/views/hotkeys/KeywordHotKeyMatching.h"
#include "ui/window/KeyDownHandler.h"

#include <QObject>

class LibraryKeywordsFollower;

#include <functional>
#include <memory>

// The keyword hot keys of the main window: a keyword's one-character shortcut, typed without modifiers, switches
// that keyword on the photos the viewer acts on. Keeps the shortcut table from the library's keywords (following
// library changes) and the "keywordHotKeysEnabled" setting; takes part in the window's key-down chain. Main thread.
class KeywordHotKeyController : public QObject, public KeyDownHandler {
    Q_OBJECT
public:
    // Hands a keyword to the viewer; true when it started a change.
    using Delegate = std::function<bool(const PHKeywordPtr& keyword)>;
    explicit KeywordHotKeyController(Delegate delegate, QObject* parent = nullptr);
    ~KeywordHotKeyController() override;

    // The keyword a key press would apply, or none (disabled, a modifier held, no such shortcut).
    PHKeywordPtr keywordForEvent(const QKeyEvent& event) const;
    bool handleKeyDown(QKeyEvent* event) override;
    bool wouldHandleKeyDown(const QKeyEvent& event) const override { return bool(keywordForEvent(event)); }

    bool keywordHotKeysEnabled() const { return m_keywordHotKeysEnabled; }
    // None until the first rebuild.
    const std::optional<KeywordHotKeyMatching::ShortcutTable>& keywords() const { return m_keywords; }
    void rebuildShortcutTable();

signals:
    void keywordsChanged();

private:
    void gainAccess();

    Delegate m_delegate;
    LibraryKeywordsFollower* m_follower;
    std::optional<KeywordHotKeyMatching::ShortcutTable> m_keywords;
    bool m_keywordHotKeysEnabled = false;
};
