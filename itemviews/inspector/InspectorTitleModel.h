#pragma once

#include "itemviews/inspector/InspectorFieldValues.h"

#include <QMetaObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class InspectorShownPhotos;
class QObject;
class UndoManager;

// The title field's value: the common title of the viewer's own photo objects, followed as this program sets
// titles on them (before the library refetches), and a typed title written to every shown photo.
class InspectorTitleModel {
public:
    // Reads the shown photos; `context` owns the connections and timers; `changed` announces a new common title.
    InspectorTitleModel(const InspectorShownPhotos& shown, QObject* context,
                        std::function<UndoManager*()> undoManager, std::function<void()> changed);
    ~InspectorTitleModel();

    const InspectorFieldValues::Title& title() const { return m_title; }
    // Follows the shown photos' titles afresh and takes their common title.
    void reload();
    // A typed title for every shown photo (none clears their titles), one undoable step.
    void setTitle(const std::optional<QString>& title) const;

private:
    void watchTitles();
    void scheduleTitleUpdate();
    void takeCommonTitle();

    const InspectorShownPhotos& m_shown;
    QObject* m_context;
    std::function<UndoManager*()> m_undoManager;
    std::function<void()> m_changed;
    InspectorFieldValues::Title m_title;
    std::vector<QMetaObject::Connection> m_titleConnections;
    bool m_titleUpdatePending = false;
};
