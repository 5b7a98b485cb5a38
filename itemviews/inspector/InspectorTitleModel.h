#pragma once

#include "itemviews/inspector/InspectorFieldValues.h"

#include <QMetaObject>
#include <QString>

#include <optional>
#include <vector>

class InspectorViewController;

// The title field's value: the common title of the viewer's own photo objects, followed as this program sets
// titles on them (before the library refetches), and a typed title written to every shown photo.
class InspectorTitleModel {
public:
    explicit InspectorTitleModel(InspectorViewController& inspector);
    ~InspectorTitleModel();

    const InspectorFieldValues::Title& title() const { return m_title; }
    // Follows the shown photos' titles afresh and takes their common title.
    void reload();
    // A typed title for every shown photo (none clears their titles), one undoable step.
    void setTitle(const std::optional<QString>& title) const;

private:
    void watchTitles();
    void scheduleTitleUpdate();
    // Takes the common title; the inspector announces a change.
    void takeCommonTitle();

    InspectorViewController& m_inspector;
    InspectorFieldValues::Title m_title;
    std::vector<QMetaObject::Connection> m_titleConnections;
    bool m_titleUpdatePending = false;
};
