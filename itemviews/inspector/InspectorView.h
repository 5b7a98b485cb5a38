#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class AssetPropertyTextField;
class InspectorFavoriteButton;
class InspectorMapController;
class InspectorRatingControl;
class InspectorScrollView;
class InspectorViewController;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVTokenField;
class QWidget;
class UndoManager;

// The inspector's fields (the interface file's outlets): building them, and how they follow and write the
// inspector's values through its public properties and actions.
class InspectorView {
public:
    // `undoManager` gives the window's undo manager to the map's edits.
    InspectorView(InspectorViewController& inspector, std::function<UndoManager*()> undoManager);

    // The inspector's view with its fields.
    QWidget* loadView();
    void buildView(QWidget* view);
    void connectFields();
    void updateTitleField();
    void commitTitleField();
    void updateEnabledStates();
    void updateDetails();
    void updateLargeSelectionDetails();
    void showDetails(bool any, bool located, const std::optional<QString>& place, const QString& dates,
                     const QStringList& technical);
    // The map of the shown photos' locations; its box shows while some shown photo has a location.
    void updateMapAnnotations();

    QVTokenField* keywordTokenField() const;
    QFrame* mapViewBox() const;
    // The map's controller, once a located photo was shown.
    InspectorMapController* mapController() const { return m_mapController; }

private:
    InspectorViewController& m_inspector;
    std::function<UndoManager*()> m_undoManager;
    QPointer<AssetPropertyTextField> m_titleField;
    QPointer<InspectorFavoriteButton> m_favoriteButton;
    QPointer<InspectorRatingControl> m_ratingControl;
    QPointer<QVTokenField> m_keywordTokenField;
    QPointer<QFrame> m_mapViewBox;
    InspectorMapController* m_mapController = nullptr; // a child of the inspector
    QPointer<QLabel> m_placeLabel;
    QPointer<QLabel> m_dateLabel;
    QPointer<QLabel> m_technicalLabel;
    QPointer<QToolButton> m_sharedAlbumButton;
    QPointer<QToolButton> m_locationDataButton;
    QPointer<QPushButton> m_pokeButton;
    QPointer<InspectorScrollView> m_scrollView;
};
